#pragma once
// The length entry box: a single-line edit that holds a length in millimetres
// and shows it in one of six units. Typed entries are committed by Enter or by
// leaving the box; the reading and the rules live in TmmNumEditCore.

#include <QLineEdit>
#include <QString>

#include "Drivers/Dialogs/MetricEditCore.h"

namespace zk350 {

class TmmNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TmmNumEdit(QWidget* parent = nullptr);

    double Value() const { return core_.Value(); }
    void SetValue(double mm);

    TNumberFormat NumberFormat() const { return core_.NumberFormat(); }
    void SetNumberFormat(TNumberFormat format);

    double MinValue() const { return core_.MinValue(); }
    double MaxValue() const { return core_.MaxValue(); }
    void SetMinValue(double x) { core_.SetMinValue(x); }
    void SetMaxValue(double x) { core_.SetMaxValue(x); }

    int Decimals() const { return core_.Decimals(); }
    void SetDecimals(int v);

    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }

    static QString Version() { return QStringLiteral("2.50.00.00"); }

    QString FormatLength(double mm) const;
    const TmmNumEditCore& Core() const { return core_; }

    // Enter and leaving the box run this.
    void CommitEntry();
    // The clipboard commands of the box: the bare number goes out, pasted
    // text comes in as typed characters.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void PasteText(const QString& text);

    QSize sizeHint() const override;

signals:
    // A committed entry changed the length by at least 0.1 mm.
    void validEntry(TmmNumEdit* sender);
    // A committed entry lay outside the limits (connected: no beep, the text
    // shows the length before the entry).
    void invalidEntry(TmmNumEdit* sender);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void ShowText(const std::u16string& text);
    void UpdateHint();
    void DeleteSelection();
    std::u16string Text() const;

    TmmNumEditCore core_;
    bool autoSelect_ = true;
    bool showHint_ = true;
    bool clickEntry_ = false;
    bool selectOnRelease_ = false;
};

}  // namespace zk350
