// The bitmap editing window: the picture is edited in another program and
// taken back as 24 bits on "Apply"; "Cancel" keeps it as it was.
#pragma once

#include <QDialog>
#include <QImage>

#include "Drivers/Dialogs/PictureEditSession.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;

namespace zk350 {

class Tfolepic : public QDialog {
    Q_OBJECT
public:
    explicit Tfolepic(QWidget* parent = nullptr);

    // The picture being edited, the caller's; set before showing.
    QImage* Bitmap = nullptr;

    void FormCreate();
    void StartEditing();
    void Timer1Timer();
    void dokClick();
    void dcancelClick();

    bool EditingStarted() const { return tag_ == 1; }
    const TPictureEditSession& Session() const { return session_; }

    QPushButton* dcancel;
    QPushButton* dok;
    QScrollArea* ScrollBox1;
    QLabel* Vestrel;  // the picture as it is edited
    QStatusBar* StatusBar1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    int tag_ = 0;
    TPictureEditSession session_;
};

// Edits the picture in the window, shown modally; it becomes 24-bit on
// "Apply". Without a widget application nothing happens.
void EditBitmap(QImage& picture);

}  // namespace zk350
