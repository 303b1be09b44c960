/*
 * Sends the payload in small steps through a content provider, so a test can cut or stall a
 * download at a chosen place. The handler counts the request and settles the cut under `mutex`;
 * the provider then runs for each step and waits at the hold point under `_holdMutex`. With
 * separate locks, getCount() still answers while a download is stalled.
 */
#include "support/InstallerSite.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tessivane::test {

InstallerSite::InstallerSite(QByteArray payload)
    : data(std::move(payload)) {
    http.server().Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        size_t cut = 0;
        // The server passes HEAD requests to the GET handler too, so they are told apart here.
        if (req.method == "HEAD") {
            ++heads;
            if (headFails) {
                res.status = 500;
                return;
            }
        } else {
            ++gets;
            ranges.push_back(req.get_header_value("Range"));
            // Takes the cut and clears it in one go, so a resumed download after the broken one
            // runs to its end.
            cut = std::exchange(breakAt, 0);
            // A range that starts past the end cannot be served.
            const std::string range = req.get_header_value("Range");
            // Reads the number after "bytes=" up to the dash. With 1000 bytes of data the last
            // offset is 999, so "bytes=1000-" gets 416.
            if (range.rfind("bytes=", 0) == 0 && std::stoll(range.substr(6)) >= data.size()) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(data.size()));
                return;
            }
        }
        res.set_content_provider(
            size_t(data.size()), "application/octet-stream",
            [this, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                {
                    std::unique_lock hold(_holdMutex);
                    // Checked at the start of a step: after holdAfter(20000), the steps at 0 and
                    // 16384 are sent and the one at 32768 waits.
                    _released.wait(hold, [&] { return _holdAt == 0 || offset < _holdAt; });
                }
                const size_t step = std::min<size_t>(length, 16 * 1024);
                // With a cut at 20000, the step at 16384 writes the remaining 3616 bytes and
                // returns false, which makes the server drop the connection.
                if (cut != 0 && offset + step > cut) {
                    sink.write(data.constData() + offset, cut - std::min(cut, offset));
                    return false;
                }
                sink.write(data.constData() + offset, step);
                return true;
            });
    });
}

InstallerSite::~InstallerSite() {
    // Frees a download still waiting at the hold point, which would otherwise never finish.
    release();
}

void InstallerSite::holdAfter(size_t bytes) {
    std::lock_guard hold(_holdMutex);
    _holdAt = bytes;
}

void InstallerSite::release() {
    {
        std::lock_guard hold(_holdMutex);
        _holdAt = 0;
    }
    _released.notify_all();
}

int InstallerSite::getCount() {
    std::lock_guard lock(mutex);
    return gets;
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace tessivane::test
