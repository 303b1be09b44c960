// svg-to-png SOURCE_ROOT OUT_DIR SIZE FILE.svg...
//
// Renders each SOURCE_ROOT/FILE.svg to OUT_DIR/FILE.png, SIZE pixels square and transparent, and
// lists them in OUT_DIR/png-icons.qrc under the same relative names. A file named ICON.svg also
// gives OUT_DIR/ICON.ico (256 pixels) for the executable and the installer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Draws the SVG scaled to fill the whole square; a drawing with other proportions is stretched.
QImage render(QSvgRenderer& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, size, size));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication is built, as that is when the platform plugin is chosen;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five counts the program name, the three fixed arguments and at least one file.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: svg-to-png SOURCE_ROOT OUT_DIR SIZE FILE.svg...\n");
        return 2;
    }
    const QDir source(args[1]);
    const QDir out(args[2]);
    const int size = args[3].toInt();
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/\">\n");
    for (const QString& relative : args.mid(4)) {
        QSvgRenderer svg(source.filePath(relative));
        if (!svg.isValid()) {
            std::fprintf(stderr, "svg-to-png: cannot read %s\n", qPrintable(relative));
            return 1;
        }
        QString png = relative;
        png.replace(QRegularExpression(QStringLiteral("\\.svg$")), QStringLiteral(".png"));
        // Saving doesn't create folders. For a name without a slash the path is ".", which makes
        // OUT_DIR itself.
        out.mkpath(QFileInfo(png).path());
        if (!render(svg, size).save(out.filePath(png), "PNG")) {
            std::fprintf(stderr, "svg-to-png: cannot write %s\n", qPrintable(png));
            return 1;
        }
        qrc += QStringLiteral("    <file>%1</file>\n").arg(png);
        // Only a file directly in SOURCE_ROOT gets an icon: "app.svg" does, "icons/app.svg"
        // doesn't.
        if (!relative.contains(QLatin1Char('/'))) {
            QString ico = relative;
            ico.replace(QRegularExpression(QStringLiteral("\\.svg$")), QStringLiteral(".ico"));
            // Drawn afresh from the vector rather than scaled from the PNG, so SIZE has no effect
            // on its sharpness.
            if (!render(svg, 256).save(out.filePath(ico), "ICO")) {
                std::fprintf(stderr, "svg-to-png: cannot write %s\n", qPrintable(ico));
                return 1;
            }
        }
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    // Written last: a failure above returns first, so the list names only images that were saved
    // in this run.
    QFile list(out.filePath(QStringLiteral("png-icons.qrc")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    list.write(qrc.toUtf8());
    return 0;
}
