/*
 * Builds small ready-styled Qt widgets and one drawn picture for the settings pages. The label
 * makers return widgets without a parent, so the caller has to place them in a layout or delete
 * them, while MoreInfoButton gets its parent at once.
 */
#include "Drivers/Dialogs/SettingsWidgets.h"

#include <QPainter>
#include <QPainterPath>

#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

QLabel* TitleLabel(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(p);
    // Plain text keeps Qt from reading characters such as < as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* NoteLabel(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(96, 96, 96));
    l->setPalette(p);
    return l;
}

QLabel* PictureLabel(const QPixmap& picture) {
    auto* l = new QLabel;
    l->setPixmap(picture);
    // Pixmap sizes are in device pixels: 64 pixels at a ratio of 2 take 32 on screen.
    l->setFixedSize(picture.size() / picture.devicePixelRatio());
    return l;
}

QPixmap PrinterPicture(int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing uses a grid of 32 units. Order matters, since the body covers the foot of the
    // upper sheet and the lower sheet covers the body.
    const double u = side / 32.0;
    p.setPen(QPen(QColor(40, 40, 60), u));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9 * u, 3 * u, 14 * u, 10 * u));  // the paper going in
    p.setBrush(QColor(150, 160, 180));
    p.drawRoundedRect(QRectF(2 * u, 11 * u, 28 * u, 12 * u), 2 * u, 2 * u);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8 * u, 20 * u, 16 * u, 10 * u));  // the print coming out
    p.setPen(Qt::NoPen);
    const QColor inks[] = {QColor(0, 174, 239), QColor(236, 0, 140), QColor(255, 200, 0),
                           QColor(30, 30, 30)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(inks[i]);
        // The four bars start at 10, 13.2, 16.4 and 19.6, and the last ends at 22.2, inside the
        // sheet's right edge at 24.
        p.drawRect(QRectF((10 + 3.2 * i) * u, 23 * u, 2.6 * u, 4 * u));
    }
    p.setBrush(QColor(60, 200, 60));
    p.drawEllipse(QRectF(25 * u, 14 * u, 2.5 * u, 2.5 * u));
    return pm;
}

TSpeedButton1* MoreInfoButton(QWidget* parent, const std::string& topic) {
    auto* b = new TSpeedButton1(parent);
    b->SetCaption("More Info...");
    b->SetGlyph(InfoGlyph());
    b->SetFlat(true);
    b->setMinimumWidth(b->sizeHint().width());  // the caption is never cut
    // The topic is captured by copy because the click comes after this call has returned.
    if (!topic.empty())
        QObject::connect(b, &TSpeedButton1::clicked, b, [b, topic] {
            RunHandler("MoreInfoClick", [&] { ShowHelpPopup(b, topic); });
        });
    return b;
}

}  // namespace zk350
