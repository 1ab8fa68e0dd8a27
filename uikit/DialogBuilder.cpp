#include "DialogBuilder.h"

#include "Images.h"
#include "UpDownControl.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>

namespace quillet {

using res::ControlKind;
using res::ControlTemplate;
namespace Style = res::Style;

namespace {

constexpr const char* kIdProperty = "quilletControlId";

int mulDiv(int value, int numerator, int denominator) {
    // Rounds half away from zero, as the classic conversion does.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

bool has(const ControlTemplate& c, std::uint32_t bit) {
    return (c.style & bit) != 0;
}

bool isStatic(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::Bitmap:
    case ControlKind::Icon:
    case ControlKind::BlackFrame:
    case ControlKind::GreyFrame:
        return true;
    default:
        return false;
    }
}

// A group box drawn the way dialog group boxes have always been drawn: an etched frame whose top edge
// runs through the middle of the caption, so that the caption sits on the box it names and the box's
// inside begins right below the caption's middle, where the template's rows expect it.
class CaptionedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
        QRect caption;
        QString text;
        if (!title().isEmpty()) {
            const int indent = metrics.averageCharWidth();
            const int gap = std::max(2, metrics.horizontalAdvance(QLatin1Char(' ')) / 2);
            const int room = std::max(0, width() - 2 * (indent + gap));
            text = metrics.elidedText(title(), Qt::ElideRight, room);
            const int textWidth = metrics.horizontalAdvance(text);
            const int x = (alignment() & Qt::AlignHCenter) != 0 ? (width() - textWidth) / 2 : indent + gap;
            caption = QRect(x, 0, textWidth, metrics.height());
            painter.setClipRegion(QRegion(rect()) - QRegion(caption.adjusted(-gap, 0, gap, 0)));
        }
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(frame.adjusted(0, 0, -2, -2));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
        if (!text.isEmpty()) {
            painter.setClipping(false);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }
};

QWidget* makeEdit(const ControlTemplate& c, QWidget* parent) {
    if (has(c, Style::MultiLine)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setVerticalScrollBarPolicy(has(c, Style::VScroll) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAsNeeded);
        edit->setTabChangesFocus(true);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    if (has(c, Style::Number)) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    if (!has(c, Style::Border)) {
        edit->setFrame(false);
    }
    return edit;
}

QWidget* makeStandardControl(const ControlTemplate& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(c.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::Edit:
        return makeEdit(c, parent);
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const Qt::Alignment across = has(c, Style::Centered) ? Qt::AlignHCenter
                                     : has(c, Style::Right)  ? Qt::AlignRight
                                                             : Qt::AlignLeft;
        label->setAlignment(across | Qt::AlignTop);
        return label;
    }
    case ControlKind::GroupBox: {
        auto* box = has(c, Style::Flat) ? new QGroupBox(text, parent) : new CaptionedGroupBox(text, parent);
        box->setAlignment(has(c, Style::Centered) ? Qt::AlignHCenter : Qt::AlignLeft);
        box->setFlat(has(c, Style::Flat));
        return box;
    }
    case ControlKind::UpDown:
        return new UpDownControl(has(c, Style::Horizontal) ? UpDownControl::Orientation::Horizontal
                                                           : UpDownControl::Orientation::Vertical,
                                 parent);
    case ControlKind::Bitmap:
    case ControlKind::Icon: {
        auto* picture = new QLabel(parent);
        const QPixmap pixmap = c.kind == ControlKind::Bitmap ? QPixmap::fromImage(res::loadBitmap(c.imageId))
                                                             : res::loadIcon(c.imageId).pixmap(32, 32);
        picture->setPixmap(pixmap);
        if (has(c, Style::StaticEdge)) {
            picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            picture->setLineWidth(1);
        }
        return picture;
    }
    case ControlKind::AutoRadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(has(c, Style::DropDown));
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlKind::TabControl: {
        auto* tabs = new QTabBar(parent);
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        return tabs;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setOrientation(has(c, Style::Vertical) ? Qt::Vertical : Qt::Horizontal);
        return bar;
    }
    case ControlKind::BlackFrame:
    case ControlKind::GreyFrame: {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, c.kind == ControlKind::BlackFrame
                                                   ? QColor(Qt::black)
                                                   : palette.color(QPalette::Mid));
        frame->setPalette(palette);
        return frame;
    }
    }
    return new QWidget(parent);
}

// A picture's image size in a stretched dialog: times the stretch (units over the font's own units) on
// each axis.
QSize stretchedPictureSize(QSize image, const BuiltDialog& built) {
    const DialogUnits& u = built.units;
    const DialogUnits& d = built.designUnits;
    return {mulDiv(image.width(), u.baseX * d.perX, d.baseX * u.perX),
            mulDiv(image.height(), u.baseY * d.perY, d.baseY * u.perY)};
}

QRect geometryFor(const ControlTemplate& c, const BuiltDialog& built, QWidget* widget) {
    const DialogUnits& units = built.units;
    QRect rect = units.toPixels(c.x, c.y, c.width, c.height);
    if (c.kind == ControlKind::Bitmap || c.kind == ControlKind::Icon) {
        // Pictures take their image's own size (plus their edge), not the template's; in a stretched
        // dialog they stretch with it, so that they still back the controls drawn over them.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap().isNull()) {
            const int edge = 2 * label->frameWidth();
            QSize image = label->pixmap().size();
            if (built.units != built.designUnits) {
                image = stretchedPictureSize(image, built);
                label->setScaledContents(true);
            }
            rect.setSize(image + QSize(edge, edge));
        }
    }
    if (c.kind == ControlKind::ComboBox) {
        // The template height is that of the dropped list; the closed box is one line high.
        rect.setHeight(std::max(widget->sizeHint().height(), units.toPixelsY(12)));
    }
    return rect;
}

} // namespace

int DialogUnits::toPixelsX(int units) const {
    return mulDiv(units, baseX, perX);
}

int DialogUnits::toPixelsY(int units) const {
    return mulDiv(units, baseY, perY);
}

QRect DialogUnits::toPixels(int x, int y, int width, int height) const {
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(width), toPixelsY(height));
}

QFont dialogFont(int pointSize) {
    QFont font;
    font.setPointSize(pointSize);
    // The pages' 8-point layout leaves about six pixels per average character; the usual sans faces
    // are wider than that, a CJK interface face is not and draws the Chinese captions natively.
    if (pointSize <= 8) {
        QStringList families = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Source Han Sans SC")};
        families.append(font.family());
        font.setFamilies(families);
    }
    return font;
}

DialogUnits designUnits(int pointSize, int dotsPerInch, const QFont& font) {
    // The templates were laid out on the classic dialog font, whose base units at 96 dpi are 6 × 13
    // pixels at 8 points and 8 × 16 at 9 points. Those proportions are what make a page fit the main
    // window's page area and the editor's 256-pixel grid fit its frame, so they are kept whatever face
    // draws the text; other sizes are measured from the font itself.
    DialogUnits units;
    if (pointSize == 8) {
        units = DialogUnits{6, 13};
    } else if (pointSize == 9) {
        units = DialogUnits{8, 16};
    } else {
        return dialogUnitsFor(font);
    }
    if (dotsPerInch > 0 && dotsPerInch != 96) {
        units.baseX = mulDiv(units.baseX, dotsPerInch, 96);
        units.baseY = mulDiv(units.baseY, dotsPerInch, 96);
    }
    return units;
}

DialogUnits dialogUnitsFor(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = std::max(1, (alphabet / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

namespace {

DialogUnits stretchedUnits(const DialogUnits& units, QSize templateUnits, QSize designSize, QSize fillSize) {
    // The template's extent in units then converts to exactly the fill size.
    DialogUnits stretched = units;
    if (fillSize.width() > designSize.width() && templateUnits.width() > 0) {
        stretched.baseX = fillSize.width();
        stretched.perX = templateUnits.width();
    }
    if (fillSize.height() > designSize.height() && templateUnits.height() > 0) {
        stretched.baseY = fillSize.height();
        stretched.perY = templateUnits.height();
    }
    return stretched;
}

} // namespace

BuiltDialog buildDialog(const res::DialogTemplate& dialog, QWidget* host, const ControlFactory& factory,
                        QSize fillSize) {
    const QFont font = dialogFont(dialog.pointSize);
    host->setFont(font);
    BuiltDialog built;
    built.designUnits = designUnits(dialog.pointSize, host->logicalDpiY(), font);
    const QSize designSize(built.designUnits.toPixelsX(dialog.width),
                           built.designUnits.toPixelsY(dialog.height));
    built.units = stretchedUnits(built.designUnits, QSize(dialog.width, dialog.height), designSize, fillSize);
    built.size = QSize(built.units.toPixelsX(dialog.width), built.units.toPixelsY(dialog.height));
    host->setFixedSize(built.size);
    if (dialog.kind == res::DialogKind::Popup) {
        host->setWindowTitle(QString::fromUtf8(dialog.caption));
    }

    QWidget* previousInTabOrder = nullptr;
    QList<QWidget*> statics;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* widget = factory ? factory(c, host) : nullptr;
        if (!widget) {
            widget = makeStandardControl(c, host);
        }
        widget->setParent(host);
        widget->setProperty(kIdProperty, c.id);
        if (c.id != res::kNoId) {
            widget->setObjectName(QStringLiteral("id%1").arg(c.id));
        }
        widget->setGeometry(geometryFor(c, built, widget));
        widget->setEnabled(!has(c, Style::Disabled));
        widget->setVisible(!has(c, Style::Hidden));
        if (isStatic(c.kind)) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget->setFocusPolicy(Qt::NoFocus);
            statics.append(widget);
        } else if (widget->focusPolicy() != Qt::NoFocus) {
            if (previousInTabOrder) {
                QWidget::setTabOrder(previousInTabOrder, widget);
            }
            previousInTabOrder = widget;
        }
    }
    // Statics go to the back in reverse so that their own template order is kept among them.
    for (auto it = statics.rbegin(); it != statics.rend(); ++it) {
        (*it)->lower();
    }
    return built;
}

QWidget* findControl(const QWidget* host, int id) {
    const auto children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (controlId(child) == id) {
            return child;
        }
    }
    return nullptr;
}

int controlId(const QWidget* control) {
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : res::kNoId;
}

QRect controlRect(const BuiltDialog& built, const res::ControlTemplate& control) {
    return built.units.toPixels(control.x, control.y, control.width, control.height);
}

} // namespace quillet
