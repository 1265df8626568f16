/*
 * Hands a picture to an outside editor and puts the edited result over the caller's image.
 * EditBitmap sets Bitmap after construction and runs the window modally; the first showing queues
 * StartEditing, which writes the picture through session_ and starts the editor. A half-second
 * timer then asks the session whether the picture is back and switches Apply on or off to match.
 * dokClick reads the result and overwrites the caller's image, while Cancel leaves it untouched.
 */
#include "Drivers/Dialogs/Tfolepic.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

Tfolepic::Tfolepic(QWidget* parent) : QDialog(parent) {
    setObjectName("folepic");
    setWindowTitle("Edit Bitmap Image");
    setMinimumSize(384, 280);

    auto* outer = new QVBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setBackgroundRole(QPalette::Base);
    Vestrel = new QLabel;
    Vestrel->setObjectName("Vestrel");
    Vestrel->setAutoFillBackground(true);
    QPalette white = Vestrel->palette();
    white.setColor(QPalette::Window, Qt::white);
    Vestrel->setPalette(white);
    ScrollBox1->setWidget(Vestrel);
    outer->addWidget(ScrollBox1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    dok = new QPushButton("Apply", this);
    dcancel = new QPushButton("Cancel", this);
    dok->setObjectName("dok");
    dcancel->setObjectName("dcancel");
    dok->setDefault(true);
    // Stays off until Timer1Timer finds that the session has the picture back.
    dok->setEnabled(false);
    buttons->addWidget(dok);
    buttons->addWidget(dcancel);
    outer->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    ConnectHandler(Timer1, &QTimer::timeout, this, &Tfolepic::Timer1Timer, "Timer1Timer");
    ConnectHandler(dok, &QPushButton::clicked, this, &Tfolepic::dokClick, "dokClick");
    ConnectHandler(dcancel, &QPushButton::clicked, this, &Tfolepic::dcancelClick, "dcancelClick");
    Timer1->start();
    RunHandler("FormCreate", [this] { FormCreate(); });

    resize(384, 280);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Runs inside the constructor, so a picture has to be set on the finished object; StartEditing
// does nothing while Bitmap is null.
void Tfolepic::FormCreate() { Bitmap = nullptr; }

void Tfolepic::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first showing starts the editing, once the window is up.
    if (tag_ != 0) return;
    // Set before the work is queued, so a second show event cannot queue it again. The zero timer
    // lets this event finish first, and is dropped if the window is destroyed before it fires.
    tag_ = 1;
    QTimer::singleShot(0, this, [this] { RunHandler("StartEditing", [this] { StartEditing(); }); });
}

void Tfolepic::StartEditing() {
    if (!Bitmap) return;
    const std::string file = TPictureEditSession::FileName();
    const QString shown = QString::fromStdString(file);
    StatusBar1->showMessage(shown);
    // Wide enough for the file's name, within the screen.
    int need = StatusBar1->fontMetrics().horizontalAdvance(shown) + 48;
    if (const QScreen* screen = this->screen()) need = std::min(need, screen->availableGeometry().width());
    if (width() < need) resize(need, height());
    // Lets the new size and the file name be painted before the picture is written.
    QCoreApplication::processEvents();
    session_.WritePicture(*Bitmap);
    Vestrel->setPixmap(QPixmap::fromImage(*Bitmap));
    Vestrel->resize(Bitmap->size());
    QCoreApplication::processEvents();
    session_.StartEditor(this);
}

void Tfolepic::Timer1Timer() { dok->setEnabled(session_.PictureBack()); }

void Tfolepic::dokClick() {
    // The button's state can be half a second old, so the session is asked again.
    if (!Bitmap || !session_.PictureBack()) return;
    std::string why;
    const QImage edited = session_.ReadBack(why);
    if (edited.isNull()) {
        ShowMessage("Unable to take the edited picture back:\r" + why, "Edit Bitmap Image",
                    MsgButtons::Ok, MsgIcon::Error);
        // The window stays open with the caller's picture unchanged, so Apply can be tried again.
        return;
    }
    *Bitmap = edited;
    accept();
}

void Tfolepic::dcancelClick() { reject(); }

void EditBitmap(QImage& picture) {
    if (!EnsureQtApplication()) return;
    Tfolepic window;
    window.Bitmap = &picture;
    window.exec();
}

}  // namespace zk350
