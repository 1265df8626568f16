/*
 * Paints and runs a mouse-operated button without keyboard focus. down_ is the lasting pressed
 * state of a grouped button, while state_ is the look worked out from it, the drag and the enabled
 * flag; handlers change these and call update(), and paintEvent draws from them. A left click
 * passes through mousePressEvent, mouseMoveEvent and mouseReleaseEvent, which settles down_ before
 * Click emits the signal and triggers the action. Buttons of one parent with the same nonzero
 * group index keep in step through UpdateExclusive and ButtonPressed.
 */
#include "Drivers/Dialogs/SpeedButton1.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace zk350 {
namespace {

// Library's default size of a new speed button.
constexpr int kDefaultWidth = 23;
constexpr int kDefaultHeight = 22;

// An image without alpha: the colour of its bottom-left pixel is transparent.
QPixmap WithTransparentColour(const QPixmap& strip) {
    if (strip.isNull() || strip.hasAlphaChannel()) return strip;
    QImage img = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    // The image had no alpha, so after the conversion all its pixels are opaque and comparing
    // whole values compares colours. Matching pixels become 0, which is fully transparent.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
    return QPixmap::fromImage(img);
}

// The disabled look made from the normal glyph: its dark shape embossed in
// the light and shadow colours of the button face.
QPixmap Embossed(const QPixmap& glyph, const QPalette& palette) {
    const QImage src = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shape(src.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            // Pixels at least half opaque and darker than grey 192 form the shape; white
            // highlights (grey 255) drop out.
            if (qAlpha(p) >= 128 && qGray(p) < 192) shape.setPixel(x, y, 0xff000000u);
        }
    // One pixel larger each way to hold the light copy drawn at (1, 1); the final copy crops back
    // to the glyph's size, so the layout does not shift.
    QImage out(src.width() + 1, src.height() + 1, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const auto tinted = [&](const QColor& c) {
        QImage t = shape;
        QPainter tp(&t);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), c);
        return t;
    };
    p.drawImage(1, 1, tinted(palette.color(QPalette::Light)));
    p.drawImage(0, 0, tinted(palette.color(QPalette::Dark)));
    p.end();
    return QPixmap::fromImage(out.copy(0, 0, src.width(), src.height()));
}

}  // namespace

TSpeedButton1::TSpeedButton1(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Move events must arrive with no button held, since mouseMoveEvent uses them to notice a
    // pointer whose entry was passed over.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(kDefaultWidth, kDefaultHeight);
}

TSpeedButton1::~TSpeedButton1() = default;

void TSpeedButton1::SetXPStyle(bool on) {
    if (xpStyle_ != on) {
        xpStyle_ = on;
        update();
    }
}

void TSpeedButton1::SetHotColor(const QColor& c) {
    hotColor_ = c;
    update();
}

void TSpeedButton1::SetBorderColor(const QColor& c) {
    borderColor_ = c;
    update();
}

void TSpeedButton1::SetAllowAllUp(bool on) {
    if (allowAllUp_ != on) {
        allowAllUp_ = on;
        UpdateExclusive();
    }
}

void TSpeedButton1::SetGroupIndex(int index) {
    if (groupIndex_ != index) {
        groupIndex_ = index;
        // A button that is already down releases a down button of the group it joins, and that
        // group takes over this button's allowAllUp_.
        UpdateExclusive();
    }
}

// With group index 0 a request for true becomes false, so a lone button cannot stay down. A press
// is passed on to the siblings, whose ButtonPressed clears down_ directly and so is not held up by
// the check below.
void TSpeedButton1::SetDown(bool value) {
    if (groupIndex_ == 0) value = false;
    if (value == down_) return;
    if (down_ && !allowAllUp_) return;  // the last one down of its group stays down
    down_ = value;
    state_ = value ? TButtonState::bsExclusive : TButtonState::bsUp;
    if (!isEnabled()) state_ = TButtonState::bsDisabled;
    update();
    if (value) UpdateExclusive();
}

void TSpeedButton1::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    UpdateShortcut();
    updateGeometry();
    update();
}

void TSpeedButton1::SetFlat(bool on) {
    if (flat_ != on) {
        flat_ = on;
        update();
    }
}

void TSpeedButton1::SetGlyph(const QPixmap& strip) {
    glyph_ = WithTransparentColour(strip);
    if (!glyph_.isNull()) {
        // A strip whose width is a multiple of its height holds that many images.
        if (glyph_.height() > 0 && glyph_.width() % glyph_.height() == 0) {
            // A 64 x 16 strip gives 4 images; an 80 x 16 one gives 5, more than there are states,
            // and counts as one. A 24 x 16 strip fails the test above and keeps the previous
            // numGlyphs_.
            const int n = glyph_.width() / glyph_.height();
            numGlyphs_ = n > 4 ? 1 : n;
        }
    }
    updateGeometry();
    update();
}

void TSpeedButton1::SetNumGlyphs(int n) {
    // numGlyphs_ divides the strip's width in GlyphFor, CalcLayout and sizeHint, so it must not be
    // 0.
    n = std::clamp(n, 1, 4);
    if (numGlyphs_ != n) {
        numGlyphs_ = n;
        update();
    }
}

void TSpeedButton1::SetLayout(TButtonLayout layout) {
    if (layout_ != layout) {
        layout_ = layout;
        update();
    }
}

void TSpeedButton1::SetMargin(int margin) {
    // -1 asks CalcLayout to compute the margin; anything lower is ignored.
    if (margin_ != margin && margin >= -1) {
        margin_ = margin;
        update();
    }
}

void TSpeedButton1::SetSpacing(int spacing) {
    if (spacing_ != spacing) {
        spacing_ = spacing;
        update();
    }
}

void TSpeedButton1::SetTransparent(bool on) {
    if (transparent_ != on) {
        transparent_ = on;
        update();
    }
}

void TSpeedButton1::SetAction(QAction* action) {
    // Without this the former action's changes would go on calling TakeFromAction, and an action
    // set twice would be connected twice.
    if (action_) disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    if (!action) return;
    connect(action, &QAction::changed, this, &TSpeedButton1::TakeFromAction);
    TakeFromAction();
}

void TSpeedButton1::TakeFromAction() {
    if (!action_) return;
    SetCaption(action_->text());
    setEnabled(action_->isEnabled());
    setToolTip(action_->toolTip());
    // Showing a widget without a parent would open it as a window of its own.
    if (parentWidget()) setVisible(action_->isVisible());
    // Once a glyph is there, from SetGlyph or an earlier icon, later icon changes do not replace
    // it.
    if (glyph_.isNull() && !action_->icon().isNull()) SetGlyph(action_->icon().pixmap(16, 16));
}

// The old key is given back first, or both would click the button; id 0 means none is held.
// "&Open" yields Alt+O, which arrives in event() as QEvent::Shortcut.
void TSpeedButton1::UpdateShortcut() {
    if (shortcutId_ != 0) releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption_);
    if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic);
}

// Reports this button's group, down_ and allowAllUp_ to the direct children of its parent. Index 0
// stands for no group.
void TSpeedButton1::UpdateExclusive() {
    if (groupIndex_ == 0 || !parentWidget()) return;
    const auto siblings =
        parentWidget()->findChildren<TSpeedButton1*>(QString(), Qt::FindDirectChildrenOnly);
    for (TSpeedButton1* b : siblings) b->ButtonPressed(groupIndex_, this);
}

// Receiving side of UpdateExclusive, whose loop also reaches the sender. A button gives way only
// to a sender that is down, but takes over allowAllUp_ from one that is up too. It tells no
// further sibling, so the calls cannot circle.
void TSpeedButton1::ButtonPressed(int groupIndex, TSpeedButton1* sender) {
    if (groupIndex != groupIndex_ || sender == this) return;
    if (sender->down_ && down_) {
        down_ = false;  // the action's checked state is not the button's business
        state_ = isEnabled() ? TButtonState::bsUp : TButtonState::bsDisabled;
        update();
    }
    allowAllUp_ = sender->allowAllUp_;
}

bool TSpeedButton1::Inside(QPoint p) const {
    // The library counts the row just below the button as inside.
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

// Compares the real cursor position with the button, for moments when no enter or leave event
// reports a change: after a click, on enabling, or after a missed entry. The hot look does not
// start while a widget grabs the mouse.
void TSpeedButton1::UpdateTracking() {
    if (!flat_ || !isEnabled()) return;
    const bool over = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (over && !mouseInControl_ && QWidget::mouseGrabber() == nullptr) {
        mouseInControl_ = true;
        update();
    } else if (!over && mouseInControl_) {
        mouseInControl_ = false;
        update();
    }
}

// action_ is read after the signal, so a handler that sets another action has that one triggered.
// down_ is not toggled here but in mouseReleaseEvent.
void TSpeedButton1::Click() {
    emit clicked();
    if (action_) action_->trigger();
}

bool TSpeedButton1::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Shortcut:
            if (isEnabled() && isVisible()) Click();
            return true;
        case QEvent::ToolTip:
            if (!showHint_) return true;
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void TSpeedButton1::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            state_ = TButtonState::bsDisabled;
            // Ends a press under way, so the release that follows produces no click.
            dragging_ = false;
        } else if (state_ == TButtonState::bsDisabled) {
            state_ = down_ ? TButtonState::bsExclusive : TButtonState::bsUp;
        }
        UpdateTracking();
        update();
    } else if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(e);
}

void TSpeedButton1::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (flat_ && !mouseInControl_ && isEnabled() && QWidget::mouseGrabber() == nullptr) {
        mouseInControl_ = true;
        update();
    }
}

void TSpeedButton1::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (mouseInControl_) {
        mouseInControl_ = false;
        update();
    }
}

void TSpeedButton1::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit mouseDown(e->button(), e->modifiers(), pos);
    if (e->button() == Qt::LeftButton && isEnabled()) {
        if (!down_) {
            state_ = TButtonState::bsDown;
            update();
        }
        dragging_ = true;
    }
}

// Qt sends press, release, double click, release, so the first click has already toggled a grouped
// button. doubleClicked is thus emitted when that click put or left the button down.
void TSpeedButton1::mouseDoubleClickEvent(QMouseEvent* e) {
    const bool wasDown = down_;
    mousePressEvent(e);  // the second press of a double click presses too
    if (e->button() == Qt::LeftButton && wasDown) emit doubleClicked();
}

void TSpeedButton1::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit mouseMove(e->modifiers(), pos);
    if (dragging_) {
        // During a drag the look follows the pointer, bsDown inside and bsUp outside, showing
        // whether a release would click. A button already down stays bsExclusive either way.
        TButtonState next = down_ ? TButtonState::bsExclusive : TButtonState::bsUp;
        if (Inside(pos)) next = down_ ? TButtonState::bsExclusive : TButtonState::bsDown;
        if (next != state_) {
            state_ = next;
            update();
        }
    } else if (!mouseInControl_) {
        UpdateTracking();
    }
}

void TSpeedButton1::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit mouseUp(e->button(), e->modifiers(), pos);
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    const bool doClick = Inside(pos);
    if (groupIndex_ == 0) {
        state_ = TButtonState::bsUp;
        // Drops the hot look while the click runs, as that may open a window or move the button;
        // UpdateTracking at the end restores it if the cursor is still there.
        mouseInControl_ = false;
        update();
    } else if (doClick) {
        // Done before Click, so handlers read the new Down(). If SetDown refuses the release, the
        // click is still sent.
        SetDown(!down_);
        update();
    } else {
        if (down_) state_ = TButtonState::bsExclusive;
        update();
    }
    if (doClick) Click();
    UpdateTracking();
}

void TSpeedButton1::contextMenuEvent(QContextMenuEvent* e) {
    if (popupMenu_) {
        popupMenu_->popup(e->globalPos());
        e->accept();
    } else {
        QWidget::contextMenuEvent(e);
    }
}

// Cuts the image for a state out of the strip, with fallbacks for short strips: bsExclusive takes
// the down image if there are three, the up image if there are fewer. A missing disabled image is
// made by Embossed.
QPixmap TSpeedButton1::GlyphFor(TButtonState state) const {
    if (glyph_.isNull()) return {};
    const int w = glyph_.width() / numGlyphs_;
    const auto image = [&](int i) { return glyph_.copy(i * w, 0, w, glyph_.height()); };
    switch (state) {
        case TButtonState::bsUp: return image(0);
        case TButtonState::bsDisabled:
            return numGlyphs_ >= 2 ? image(1) : Embossed(image(0), palette());
        case TButtonState::bsDown: return numGlyphs_ >= 3 ? image(2) : image(0);
        case TButtonState::bsExclusive:
            return numGlyphs_ >= 4 ? image(3) : numGlyphs_ >= 3 ? image(2) : image(0);
    }
    return image(0);
}

// Centres glyph and text across the layout's axis, then places them along it by margin and
// spacing. For a flat button of default size with a 16 x 16 glyph and no caption, the client is 21
// x 20 at (1, 1): the margin is (21 - 16 + 1) / 2 = 3 and y is (20 - 16 + 1) / 2 = 2, so the glyph
// lands at (4, 3) plus offset.
TSpeedButton1::Placement TSpeedButton1::CalcLayout(const QRect& client, QPoint offset) const {
    const QSize clientSize = client.size();
    const QSize glyphSize =
        glyph_.isNull() ? QSize(0, 0) : QSize(glyph_.width() / numGlyphs_, glyph_.height());
    QSize textSize(0, 0);
    if (!caption_.isEmpty())
        textSize = fontMetrics()
                       .boundingRect(QRect(0, 0, clientSize.width(), 0), Qt::TextShowMnemonic, caption_)
                       .size();
    const bool horizontal =
        layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    QPoint glyphPos, textPos;
    if (horizontal) {
        glyphPos.setY((clientSize.height() - glyphSize.height() + 1) / 2);
        textPos.setY((clientSize.height() - textSize.height() + 1) / 2);
    } else {
        glyphPos.setX((clientSize.width() - glyphSize.width() + 1) / 2);
        textPos.setX((clientSize.width() - textSize.width() + 1) / 2);
    }
    int spacing = spacing_, margin = margin_;
    // The gap belongs between two parts; with a lone glyph or caption it would push that part off
    // centre.
    if (textSize.width() == 0 || glyphSize.width() == 0) spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            const QSize total(glyphSize.width() + textSize.width(), glyphSize.height() + textSize.height());
            // Both edges and the gap share the free space: a width of 98 with a 16 glyph and 40 of
            // text leaves 42, so margin and spacing are 14 each.
            margin = horizontal ? (clientSize.width() - total.width()) / 3
                                : (clientSize.height() - total.height()) / 3;
            spacing = margin;
        } else {
            const QSize total(glyphSize.width() + spacing + textSize.width(),
                              glyphSize.height() + spacing + textSize.height());
            margin = horizontal ? (clientSize.width() - total.width() + 1) / 2
                                : (clientSize.height() - total.height() + 1) / 2;
        }
    } else if (spacing == -1) {
        const QSize total(clientSize.width() - (margin + glyphSize.width()),
                          clientSize.height() - (margin + glyphSize.height()));
        // Centres the text in what margin and glyph leave: width 100, margin 4, glyph 16 and text
        // 40 give (80 - 40) / 2 = 20.
        spacing = horizontal ? (total.width() - textSize.width()) / 2
                             : (total.height() - textSize.height()) / 2;
    }
    switch (layout_) {
        case TButtonLayout::blGlyphLeft:
            glyphPos.setX(margin);
            textPos.setX(glyphPos.x() + glyphSize.width() + spacing);
            break;
        case TButtonLayout::blGlyphRight:
            glyphPos.setX(clientSize.width() - margin - glyphSize.width());
            textPos.setX(glyphPos.x() - spacing - textSize.width());
            break;
        case TButtonLayout::blGlyphTop:
            glyphPos.setY(margin);
            textPos.setY(glyphPos.y() + glyphSize.height() + spacing);
            break;
        case TButtonLayout::blGlyphBottom:
            glyphPos.setY(clientSize.height() - margin - glyphSize.height());
            textPos.setY(glyphPos.y() - spacing - textSize.height());
            break;
    }
    const QPoint shift = client.topLeft() + offset;
    return {QRect(glyphPos + shift, glyphSize), QRect(textPos + shift, textSize)};
}

void TSpeedButton1::paintEvent(QPaintEvent*) {
    if (!isEnabled()) {
        state_ = TButtonState::bsDisabled;
        dragging_ = false;
    } else if (state_ == TButtonState::bsDisabled) {
        state_ = down_ ? TButtonState::bsExclusive : TButtonState::bsUp;
    }
    QPainter p(this);
    p.setFont(font());
    const bool pressed = state_ == TButtonState::bsDown || state_ == TButtonState::bsExclusive;
    QRect face = rect();

    if (!flat_) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = face;
        opt.state |= pressed ? QStyle::State_Sunken | QStyle::State_On : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
        face.adjust(2, 2, -2, -2);
    } else {
        const bool hot = pressed || (mouseInControl_ && state_ != TButtonState::bsDisabled);
        if (hot) {
            if (xpStyle_) {
                p.fillRect(face, hotColor_);
                p.setPen(borderColor_);
                p.drawRect(face.adjusted(0, 0, -1, -1));
            } else {
                const QBrush middle = palette().brush(QPalette::Button);
                qDrawShadePanel(&p, face, palette(), pressed, 1, transparent_ ? nullptr : &middle);
            }
        } else if (!transparent_) {
            p.fillRect(face, palette().color(QPalette::Button));
        }
        face.adjust(1, 1, -1, -1);
    }

    QPoint offset(0, 0);
    if (pressed) {
        // The dither marks a button held down by its group; on a flat button it gives way to the
        // hot face while the mouse is over it.
        if (state_ == TButtonState::bsExclusive && (!flat_ || !mouseInControl_)) {
            p.fillRect(face, palette().color(QPalette::Button));
            p.fillRect(face, QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
        }
        offset = {1, 1};
    } else if (xpStyle_ && mouseInControl_) {
        offset = {-1, -1};
    }

    const Placement at = CalcLayout(face, offset);
    const QPixmap glyph = GlyphFor(state_);
    if (!glyph.isNull()) p.drawPixmap(at.glyph.topLeft(), glyph);
    if (!caption_.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (state_ == TButtonState::bsDisabled) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(at.text.translated(1, 1), flags, caption_);
            p.setPen(palette().color(QPalette::Dark));
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
        }
        p.drawText(at.text, flags, caption_);
    }
}

// Adds 8 x 6 around the content, with the default size as the floor. A 16 x 16 glyph alone gives
// 24 x 22; with a 40 x 15 caption beside it and spacing 4 it is 68 x 22.
QSize TSpeedButton1::sizeHint() const {
    const QSize glyphSize =
        glyph_.isNull() ? QSize(0, 0) : QSize(glyph_.width() / numGlyphs_, glyph_.height());
    const QSize textSize = caption_.isEmpty()
                               ? QSize(0, 0)
                               : fontMetrics().size(Qt::TextShowMnemonic, caption_);
    const int gap = glyphSize.isEmpty() || textSize.isEmpty() ? 0 : std::max(spacing_, 0);
    const bool horizontal =
        layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    const int w = horizontal ? glyphSize.width() + gap + textSize.width()
                             : std::max(glyphSize.width(), textSize.width());
    const int h = horizontal ? std::max(glyphSize.height(), textSize.height())
                             : glyphSize.height() + gap + textSize.height();
    return {std::max(kDefaultWidth, w + 8), std::max(kDefaultHeight, h + 6)};
}

}  // namespace zk350
