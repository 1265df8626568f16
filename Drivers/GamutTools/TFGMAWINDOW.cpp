/*
 * Builds and runs one thumbnail frame. The constructor keeps a picture and a GMA set, creates the
 * child widgets and ends in ApplySize, which derives the layout and the frame's size from the
 * picture and the state of DZOOM; each later change of size goes through ApplySize again. Mouse
 * events of the caption, the top panel and the picture arrive in eventFilter, which either drags
 * the frame or handles a click. The holder has the last word on both: SnapDragged gives the
 * position of a dragged frame, and ThumbnailClicked receives clicks on the picture and on "Edit",
 * told apart by its flag.
 */
#include "Drivers/GamutTools/TFGMAWINDOW.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Layout in pixels, from the top: border, caption strip, top panel, picture, border. The buttons
// of the top panel end at x = 63 (23 + 40), so a content width of 70 keeps them whole even over a
// very narrow picture.
constexpr int kBorder = 1;
constexpr int kCaptionHeight = 16;
constexpr int kTopPanelHeight = 22;
constexpr int kMinContentWidth = 70;

}  // namespace

TFGMAWINDOW::TFGMAWINDOW(TFWINDOWHOLDER* holder, QWidget* panel, const QImage& picture,
                         const TGMASettings& set)
    : QFrame(panel), GMA(set), holder_(holder), picture_(picture) {
    setObjectName("FGMAWINDOW");
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kBorder);
    setAutoFillBackground(true);
    // ApplySize needs a picture with a size, so a null one is replaced by a plain grey block.
    if (picture_.isNull()) {
        picture_ = QImage(96, 64, QImage::Format_RGB32);
        picture_.fill(QColor(200, 200, 200));
    }

    CaptionLabel = new QLabel(this);
    CaptionLabel->setObjectName("Caption");
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setAutoFillBackground(true);
    QPalette captionColours = CaptionLabel->palette();
    captionColours.setColor(QPalette::Window, QColor(0, 0, 128));
    captionColours.setColor(QPalette::WindowText, Qt::white);
    CaptionLabel->setPalette(captionColours);
    QFont small = CaptionLabel->font();
    // A font sized in pixels reports -1 points; the lower bound then still gives a valid size of
    // 6. A 9 point font becomes 7.2.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    small.setBold(true);
    CaptionLabel->setFont(small);
    CaptionLabel->setText(Caption());
    CaptionLabel->setCursor(Qt::SizeAllCursor);
    CaptionLabel->installEventFilter(this);

    CloseBox = new QToolButton(this);
    CloseBox->setObjectName("CloseBox");
    CloseBox->setText(QString::fromUtf8("\u00D7"));
    CloseBox->setAutoRaise(true);
    CloseBox->setStyleSheet("QToolButton { color: white; border: none; font-weight: bold; }");
    CloseBox->setToolTip("Close");

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->installEventFilter(this);
    DZOOM = new QToolButton(Panel1);
    DZOOM->setObjectName("DZOOM");
    DZOOM->setCheckable(true);
    DZOOM->setText("-");
    DZOOM->setToolTip("Small/Big Preview");
    DZOOM->setGeometry(1, 1, 20, 20);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("Edit");
    SpeedButton1->setToolTip("Activate Edit Screen");
    SpeedButton1->setGeometry(23, 1, 40, 20);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Siblings stack in the order of creation: picture, bevel, then PaintBox1 on top, which takes
    // the mouse presses meant for the picture.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    PaintBox1 = new QWidget(this);
    PaintBox1->setObjectName("PaintBox1");
    PaintBox1->setCursor(Qt::PointingHandCursor);
    PaintBox1->installEventFilter(this);

    ConnectHandler(DZOOM, &QToolButton::clicked, this, &TFGMAWINDOW::DZOOMClick, "DZOOMClick");
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TFGMAWINDOW::SpeedButton1Click,
                   "SpeedButton1Click");
    ConnectHandler(CloseBox, &QToolButton::clicked, this, &TFGMAWINDOW::CloseBoxClick, "CloseBoxClick");

    // setChecked does not emit clicked, so DZOOMClick does not run and the size has to be applied
    // by the next call.
    DZOOM->setChecked(true);
    ApplySize();
}

QString TFGMAWINDOW::Caption() const {
    // An "Original" set shows the unmapped image, whatever its description says.
    if (GMA.Method < 0) return "Original";
    return QString::fromStdString(ReadShortString(GMA.Desc));
}

bool TFGMAWINDOW::Small() const { return DZOOM->isChecked(); }

void TFGMAWINDOW::SetSmall(bool small) {
    DZOOM->setChecked(small);
    ApplySize();
}

// Scales from the full-size picture_ each time, so toggling back and forth loses no detail. A
// small 96 x 64 picture is shown as 48 x 32: the content is 70 wide (the minimum), the picture
// starts at y = 1 + 16 + 22 = 39, and the frame becomes 72 x 72.
void TFGMAWINDOW::ApplySize() {
    const QSize image = Small() ? QSize(picture_.width() / 2, picture_.height() / 2) : picture_.size();
    const QImage shown =
        Small() ? picture_.scaled(image, Qt::IgnoreAspectRatio, Qt::FastTransformation) : picture_;
    Image1->setPixmap(QPixmap::fromImage(shown));
    DZOOM->setText(Small() ? "+" : "-");
    const int contentWidth = std::max(image.width(), kMinContentWidth);
    const int imageTop = kBorder + kCaptionHeight + kTopPanelHeight;
    CaptionLabel->setGeometry(kBorder, kBorder, contentWidth, kCaptionHeight);
    CloseBox->setGeometry(kBorder + contentWidth - kCaptionHeight, kBorder, kCaptionHeight, kCaptionHeight);
    CloseBox->raise();
    Panel1->setGeometry(kBorder, kBorder + kCaptionHeight, contentWidth, kTopPanelHeight);
    Image1->setGeometry(kBorder, imageTop, image.width(), image.height());
    Bevel1->setGeometry(Image1->geometry());
    PaintBox1->setGeometry(Image1->geometry());
    resize(contentWidth + 2 * kBorder, imageTop + image.height() + kBorder);
}

void TFGMAWINDOW::DZOOMClick() {
    ApplySize();
    raise();
}

void TFGMAWINDOW::SpeedButton1Click() { holder_->ThumbnailClicked(this, true); }

void TFGMAWINDOW::Image1MouseDown() {
    raise();
    // Handles pending events, among them the repaint after raise, before the holder acts on the
    // click.
    QCoreApplication::processEvents();
    holder_->ThumbnailClicked(this, false);
}

void TFGMAWINDOW::CloseBoxClick() { hide(); }

bool TFGMAWINDOW::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse button counts as a click on the picture, whereas a drag starts with the left one
    // only.
    if (watched == PaintBox1 && event->type() == QEvent::MouseButtonPress) {
        RunHandler("Image1MouseDown", [this] { Image1MouseDown(); });
        return true;
    }
    const QEvent::Type type = event->type();
    const bool mouseEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                            type == QEvent::MouseButtonRelease;
    if (mouseEvent && (watched == Panel1 || watched == CaptionLabel)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
            case QEvent::MouseButtonPress:
                if (mouse->button() == Qt::LeftButton) {
                    dragging_ = true;
                    // The distance between the pointer on the screen and the frame in its parent.
                    // Subtracting it again during a move gives the parent position without
                    // converting coordinates: pointer (500, 300) and frame (20, 10) give (480,
                    // 290), so a pointer at (510, 305) puts the frame at (30, 15).
                    dragFrom_ = mouse->globalPosition().toPoint() - pos();
                    raise();
                }
                return true;
            case QEvent::MouseMove:
                if (dragging_) {
                    const QPoint to = mouse->globalPosition().toPoint() - dragFrom_;
                    // The holder gets the wanted rectangle and may shift it; only its left and top
                    // are used, so a drag cannot change the size.
                    const TLayoutRect placed =
                        holder_->SnapDragged(this, {to.x(), to.y(), width(), height()});
                    move(placed.Left, placed.Top);
                }
                return true;
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                return true;
            default:
                break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace zk350
