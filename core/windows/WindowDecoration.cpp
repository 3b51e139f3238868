#include "core/windows/WindowDecoration.h"

#include "core/bank/ProgramState.h"
#include "platform/ui/ErrorScope.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

namespace quor {

using ui::ErrorScope;

namespace {

constexpr OleColor kSystemColour = 0x80000000u;
constexpr int kGradientStyle = 2;

const char* const kStyle = "MyStyle";
const char* const kDir = "MyGradientDir";
const char* const kColor1 = "MyGradientColor1";
const char* const kColor2 = "MyGradientColor2";
const char* const kHooked = "Hooked";
const char* const kTile = "FillPicTile";

// Tabs and page area without a face of their own, so the gradient painted under them shows.
const char* const kTabSheet = R"(
QTabWidget::pane { border: 1px solid palette(dark); background: transparent; top: -1px; }
QTabBar::tab { background: transparent; color: palette(button-text); border: 1px solid palette(dark);
               border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;
               padding: 3px 12px; margin-right: -1px; }
QTabBar::tab:!selected { margin-top: 2px; }
QTabBar::tab:selected { font-weight: bold; }
)";

// One filter serves every decorated widget: it paints under the widget's own drawing, reading what
// to paint from the widget's properties.
class Decorator : public QObject {
public:
    static Decorator& instance()
    {
        static auto* decorator = new Decorator(QCoreApplication::instance());
        return *decorator;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A failed paint step must not stop the widget's own drawing.
        try {
            if (widget->property(kStyle).toInt() == kGradientStyle)
                paintGradient(widget);
            const QVariant tile = widget->property(kTile);
            if (tile.isValid())
                paintTiles(widget, tile.value<QPixmap>());
        } catch (...) {
        }
        return false;
    }

private:
    using QObject::QObject;

    // The gradient is painted by Qt into one line, which is then copied to each line (column) of the
    // widget: Qt fills a large area with a gradient in its shared thread pool, which a window's first
    // paint on a busy computer waits a long time for (0.15-0.2 s), while a line copied is plain copying.
    static void paintGradient(QWidget* widget)
    {
        const QColor c1 = OleToColor(widget->property(kColor1).toUInt());
        const QColor c2 = OleToColor(widget->property(kColor2).toUInt());
        const QRect r = widget->rect();
        const bool vertical = widget->property(kDir).toInt() == 1;
        const int length = vertical ? r.height() : r.width();
        if (length <= 0 || r.isEmpty())
            return;
        QImage line(length, 1, QImage::Format_RGB32);
        {
            // The first and last pixel columns (rows) carry the two colours exactly.
            QLinearGradient gradient(QPointF(0, 0), QPointF(length - 1, 0));
            gradient.setColorAt(0, c1);
            gradient.setColorAt(1, c2);
            QPainter linePainter(&line);
            linePainter.fillRect(line.rect(), gradient);
        }
        QPainter painter(widget);
        if (vertical) {
            for (int y = 0; y < length; ++y)
                painter.fillRect(QRect(0, y, r.width(), 1), line.pixelColor(y, 0));
        } else {
            for (int y = 0; y < r.height(); ++y)
                painter.drawImage(0, y, line);
        }
    }

    static void paintTiles(QWidget* widget, const QPixmap& tile)
    {
        if (tile.isNull())
            return;
        QPainter painter(widget);
        painter.drawTiledPixmap(widget->contentsRect(), tile);
    }
};

} // namespace

QColor OleToColor(OleColor color)
{
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

OleColor GetLngColor(OleColor color)
{
    if (!(color & kSystemColour))
        return color;
    // Index of the system colour -> the palette colour that plays its part here.
    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static const QHash<quint32, Role> roles{
        {0, {QPalette::Active, QPalette::Button}},          // scroll bar
        {1, {QPalette::Active, QPalette::Window}},          // desktop
        {2, {QPalette::Active, QPalette::Highlight}},       // active caption
        {3, {QPalette::Inactive, QPalette::Highlight}},     // inactive caption
        {4, {QPalette::Active, QPalette::Window}},          // menu
        {5, {QPalette::Active, QPalette::Base}},            // window
        {6, {QPalette::Active, QPalette::Shadow}},          // window frame
        {7, {QPalette::Active, QPalette::WindowText}},      // menu text
        {8, {QPalette::Active, QPalette::Text}},            // window text
        {9, {QPalette::Active, QPalette::HighlightedText}}, // caption text
        {10, {QPalette::Active, QPalette::Button}},         // active border
        {11, {QPalette::Inactive, QPalette::Button}},       // inactive border
        {12, {QPalette::Active, QPalette::Mid}},            // application workspace
        {13, {QPalette::Active, QPalette::Highlight}},
        {14, {QPalette::Active, QPalette::HighlightedText}},
        {15, {QPalette::Active, QPalette::Button}}, // button face
        {16, {QPalette::Active, QPalette::Dark}},   // button shadow
        {17, {QPalette::Disabled, QPalette::Text}}, // grey text
        {18, {QPalette::Active, QPalette::ButtonText}},
        {19, {QPalette::Inactive, QPalette::HighlightedText}}, // inactive caption text
        {20, {QPalette::Active, QPalette::Light}},              // button highlight
        {21, {QPalette::Active, QPalette::Shadow}},             // 3D dark shadow
        {22, {QPalette::Active, QPalette::Midlight}},           // 3D light
        {23, {QPalette::Active, QPalette::ToolTipText}},
        {24, {QPalette::Active, QPalette::ToolTipBase}},
        {26, {QPalette::Active, QPalette::Link}}, // hot-tracked item
        {27, {QPalette::Active, QPalette::Highlight}},
        {28, {QPalette::Inactive, QPalette::Highlight}},
        {29, {QPalette::Active, QPalette::Highlight}}, // menu highlight
        {30, {QPalette::Active, QPalette::Window}},    // menu bar
    };
    const auto it = roles.constFind(color & ~kSystemColour);
    if (it == roles.constEnd())
        return 0;
    const QColor c = QApplication::palette().color(it->group, it->role);
    return RGB(c.red(), c.green(), c.blue());
}

void SetSStabBackColor(QTabWidget* tab, OleColor color1, OleColor color2)
{
    ErrorScope::run(QStringLiteral("Public Sub SetSStabBackColor(tab, color1, color2)/SSTabBackColor"),
                    [&](ErrorScope& s) {
                        s.step([&] { tab->setProperty(kStyle, kGradientStyle); });
                        s.step([&] { tab->setProperty(kDir, 0); });
                        s.step([&] { tab->setProperty(kColor1, GetLngColor(color1)); });
                        s.step([&] { tab->setProperty(kColor2, GetLngColor(color2)); });
                        s.step([&] {
                            // Decorated once: a second call keeps the one filter and only changes colours.
                            if (tab->property(kHooked).toInt() != 0)
                                return;
                            tab->setProperty(kHooked, -1);
                            tab->setStyleSheet(tab->styleSheet() + QLatin1String(kTabSheet));
                            tab->installEventFilter(&Decorator::instance());
                        });
                        s.step([&] { tab->update(); });
                    });
}

void FillPic(const QPixmap& source, QWidget* target)
{
    ErrorScope::run(QStringLiteral("Public Sub FillPic(source, target)/MDLFillPic"), [&] {
        const bool decorated = target->property(kTile).isValid();
        target->setProperty(kTile, source);
        if (!decorated)
            target->installEventFilter(&Decorator::instance());
        target->update();
    });
}

void SetWindowIcon(QWidget* window, QString& path, int index)
{
    ErrorScope::run(QStringLiteral("Public Sub SetWindowIcon(hwnd, path, index)/mdlico"), [&] {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            path =
                AppPath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ico"));
        QImageReader reader(path);
        if (index > 0 && !reader.jumpToImage(index))
            return;
        const QImage image = reader.read();
        if (!image.isNull())
            window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    });
}

} // namespace quor
