#pragma once

#include "controllers/workstation/WorkstationController.h"
#include "core/HttpClient.h"
#include "core/LocalPrefs.h"
#include "features/workstation/WorkstationScreen.h"
#include "features/workstation/widgets/AttrDropdown.h"
#include "features/workstation/widgets/CameraPanel.h"
#include "features/workstation/widgets/ProductFormCard.h"
#include "features/workstation/widgets/SubmitAlertBox.h"
#include "features/workstation/widgets/WorkstationHeader.h"
#include "providers/CameraProviders.h"
#include "providers/CloudProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/QueueProviders.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "services/AppLogService.h"
#include "services/ScaleService.h"
#include "support/Await.h"
#include "support/CatalogWrites.h"
#include "support/FakeCloud.h"
#include "support/FakeMarketplace.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "support/PopupAnswers.h"
#include "support/RegistryOverrides.h"
#include "support/ScriptedCameras.h"
#include "support/TestDatabase.h"
#include "theme/WsActionButton.h"
#include "theme/WsPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <set>

namespace tessivane::test {

// The workstation in a window of its own over a real catalogue, scripted cameras, a fake
// serial line, a fake marketplace and a fake vendor cloud; delays run by hand.
class Workstation : public ::testing::Test {
protected:
    void SetUp() override {
        useDatabase(registry, &database.db());
        registry.overrideWith(schedulerProvider,
                              [this](Ref&) -> std::shared_ptr<Scheduler> { return scheduler; });
        registry.overrideWith(cameraBackendProvider,
                              [this](Ref&) -> std::shared_ptr<CameraBackend> { return cameras; });
        registry.overrideWith(serialBackendProvider,
                              [this](Ref&) -> std::shared_ptr<SerialBackend> { return serial; });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        // Reads the member when the provider runs, so a test sets `settings` before open(); a
        // change after that also needs registry.invalidate(settingsProvider).
        registry.overrideWith(settingsProvider, [this](Ref&) -> QCoro::Task<AppSettings> {
            co_return static_cast<const AppSettings&>(settings);
        });
        registry.overrideWith(cloudClientProvider, [this](Ref&) {
            HttpClient::Options options = cloudClientOptions();
            options.baseUrl = QUrl(cloud.baseUrl());
            return std::make_shared<HttpClient>(options);
        });
        settings = settings.copyWith({.photoLimit = 3});
        // A real JPEG on disk, so tests can add a photo by its path without a camera.
        photo = folder.filePath("photo.jpg");
        ScriptedCameraBackend::defaultFrame().save(photo, "JPG");
    }

    void TearDown() override {
        // The window owns the screen, so this ends the page and its use of the cameras before the
        // wait below.
        window.reset();
        // Cameras are let go and settle before the test's registry goes.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Runs the queued delays on each poll, since a camera's release may wait on one and no
            // clock runs them here.
            scheduler->runAll();
            return cameras->openNames().isEmpty() && cameras->eachDisposedOnce();
        }));
    }

    // Opens the page (with `id` when given) and waits for "Workstation ready" or the load.
    void open(std::optional<QString> id = std::nullopt) {
        window = std::make_unique<QWidget>();
        window->resize(1400, 900);
        auto* layout = new QVBoxLayout(window.get());
        screen = new WorkstationScreen(registry, id);
        layout->addWidget(screen);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logLines().isEmpty(); }));
        // The stores' tick boxes take their place in the form once the list is read: a scan
        // typed while the form lays itself out anew would arrive slower than a scanner types.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ws().stores().has_value(); }));
        QCoreApplication::processEvents();
    }

    WorkstationController& ws() { return *screen->controller(); }

    QStringList logLines() {
        QStringList lines;
        for (const AppLogEntry& entry : registry.read(appLogProvider)->entries()) {
            lines.prepend(entry.message);
        }
        return lines;
    }
    // Matches a whole line, not a part of one.
    bool logged(const QString& text) { return logLines().contains(text); }

    QString addStore(const QString& id = "marvu-1") {
        await(database.db().insertStore(market.sellerStore(id)));
        // Drops a store list that was read earlier and would lack the new row.
        registry.invalidate(storesProvider);
        return id;
    }

    // Selecting first makes the keys replace the old text instead of adding to it. An empty `text`
    // sends no key and leaves the field as it was.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Types the SKU and runs its check 400 ms later.
    void typeSku(const QString& sku) {
        type(screen->form()->skuField(), sku);
        scheduler->runAll();
        // The check goes on asynchronously after its delay and may load a product into the form,
        // so later typing has to wait for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ws().skuChecking(); }));
    }

    // Fills a product that passes validation (weight and location set: no warning).
    void fillProduct(const QString& sku, const QString& title) {
        // Each call adds one more photo. The SKU comes before the other fields because its check
        // can load a product over them. The 1.5 at the end is in pounds: with the unit set to kg
        // the form holds 1.5 * 0.453592 = 0.680388.
        ws().onPhoto(photo);
        typeSku(sku);
        type(screen->form()->scanField(), "A002");
        type(screen->form()->findChild<QLineEdit*>("titleField"), title);
        type(screen->form()->findChild<QLineEdit*>("priceField"), "12.50");
        type(screen->form()->findChild<QLineEdit*>("msrpField"), "20");
        choose("categoryChoice", "Clothing & Apparel > Shoes");
        choose("sizeChoice", "M");
        ws().applyScaleWeight(1.5);
    }

    // Emits the signal that a user's pick sends, because setting the index from code does not emit
    // activated(). A missing entry fails the test before the emit.
    void choose(const char* dropdown, const QString& text) {
        auto* choice = screen->form()->findChild<QComboBox*>(dropdown);
        const int index = choice->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        emit choice->activated(index);
    }

    // A scanner: the code 4 ms per character, then Return, stamped as the window system stamps
    // its keys when they are typed (however long the program takes over each), to whatever
    // has the keyboard when the key's turn comes, the window when nothing has.
    void scan(const QString& code) {
        const auto press = [&](int key, const QString& text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier, text);
                event.setTimestamp(stamp);
                QWidget* focused = window->focusWidget();
                QCoreApplication::sendEvent(focused != nullptr ? focused : window.get(), &event);
            }
            stamp += 4;
        };
        for (const QChar c : code) {
            press(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), c);
        }
        press(Qt::Key_Return, "\r");
        QCoreApplication::processEvents();
    }

    // Ticks or unticks the store box labelled `text` by a click, as the operator does.
    void tickStore(const QString& text) {
        for (QCheckBox* box :
             screen->form()->findChild<QWidget*>("storeChoice")->findChildren<QCheckBox*>()) {
            if (box->text() == text) {
                QTest::mouseClick(box, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no store box " << text.toStdString();
    }

    // Labels follow the page's state ("2: Record" becomes "Stop Record"), so look a button up
    // again after a change. Returns null when no button has the label.
    WsActionButton* button(const QString& label) {
        for (auto* b : screen->form()->findChildren<WsActionButton*>()) {
            if (b->text() == label) {
                return b;
            }
        }
        return nullptr;
    }

    // Waits for the dialog, reads its message and answers it.
    QString answer(bool ok) { return answerConfirmDialog(window.get(), ok); }

    // Submits, confirms the summary and waits for the whole flow; returns the summary's text.
    QString submit() {
        // The task pauses at the dialog, so it is held unfinished while the dialog is answered;
        // awaiting it first would wait for an answer that never comes. Only one dialog is
        // answered, so a form with weight 0 or no location, which raises its own question, does
        // not fit here.
        auto publishing = ws().publish();
        const QString summary = answer(true);
        await(std::move(publishing));
        return summary;
    }

    QList<LocalProduct> rows() { return await(database.db().listProducts(std::nullopt)); }

    // Waits until the publish queue has sent what it can (a few seconds at most).
    bool sent() {
        const auto queue = await(registry.future(publishQueueProvider));
        bool done = false;
        auto emptying = whenEmpty(*queue, done);
        return QTest::qWaitFor([&] { return done; }, 10000);
    }
    static QCoro::Task<> whenEmpty(PublishQueue& queue, bool& done) {
        auto emptying = queue.untilEmpty();
        co_await emptying;
        done = true;
    }

    // The peers outlive the registry, whose clients hold connections to them.
    FakeMarketplace market;
    FakeCloud cloud;
    TestDatabase database;
    QTemporaryDir folder;
    QString photo;
    Registry registry;
    AppSettings settings = SettingsService::defaults();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ScriptedCameraBackend> cameras = std::make_shared<ScriptedCameraBackend>(
        QList<ScriptedCameraBackend::Camera>{{.name = "Desk Cam"}, {.name = "AX-Video"}});
    std::shared_ptr<FakeSerialBackend> serial = std::make_shared<FakeSerialBackend>();
    std::unique_ptr<QWidget> window;
    // The window system's clock for the scanner's keys.
    quint64 stamp = 1000;
    WorkstationScreen* screen = nullptr;
};

} // namespace tessivane::test
