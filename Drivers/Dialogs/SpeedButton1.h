#pragma once
// A small flat tool button: a glyph and an optional caption, no keyboard
// focus, optional exclusive groups (buttons of one parent with the same
// GroupIndex). In its XP style the hot and pressed faces are a filled, framed
// rectangle and the glyph lifts by one pixel while the mouse is over it.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QAction>
#include <QMenu>

namespace zk350 {

class TSpeedButton1 : public QWidget {
    Q_OBJECT
public:
    enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
    enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

    explicit TSpeedButton1(QWidget* parent = nullptr);
    ~TSpeedButton1() override;

    bool XPStyle() const { return xpStyle_; }
    void SetXPStyle(bool on);
    QColor HotColor() const { return hotColor_; }
    void SetHotColor(const QColor& c);
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor& c);

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool on);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return down_; }
    void SetDown(bool down);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // A strip of NumGlyphs images side by side: up, disabled, down, exclusive.
    // An image without alpha takes its bottom-left pixel's colour as transparent.
    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& strip);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // Takes the action's caption, enabled state, hint, visibility, click and,
    // while the button has no glyph, its icon; never its checked state.
    void SetAction(QAction* action);
    QAction* Action() const { return action_; }

    TButtonState State() const { return state_; }
    bool MouseInControl() const { return mouseInControl_; }
    bool Dragging() const { return dragging_; }

    // Where glyph and caption go inside the face for the given offset.
    struct Placement {
        QRect glyph;
        QRect text;
    };
    Placement CalcLayout(const QRect& client, QPoint offset) const;

    void Click();
    QSize sizeHint() const override;

signals:
    void clicked();
    void doubleClicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QPixmap GlyphFor(TButtonState state) const;
    void UpdateExclusive();
    void ButtonPressed(int groupIndex, TSpeedButton1* sender);
    void UpdateTracking();
    void UpdateShortcut();
    void TakeFromAction();
    bool Inside(QPoint p) const;

    bool xpStyle_ = true;
    QColor hotColor_{173, 173, 209};
    QColor borderColor_{0, 0, 128};
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    QString caption_;
    bool flat_ = true;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
    bool showHint_ = true;
    QPointer<QMenu> popupMenu_;
    QPointer<QAction> action_;
    QPixmap actionGlyph_;

    TButtonState state_ = TButtonState::bsUp;
    bool mouseInControl_ = false;
    bool dragging_ = false;
    int shortcutId_ = 0;
};

}  // namespace zk350
