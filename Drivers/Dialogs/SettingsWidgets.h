// Small pieces the settings window's pages share: titles, notes, pictures
// and the "More Info..." buttons.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <string>

namespace zk350 {

class TSpeedButton1;

// A bold navy title.
QLabel* TitleLabel(const QString& text);
// A grey, word-wrapped note.
QLabel* NoteLabel(const QString& text);
// A label that shows a picture at its own size.
QLabel* PictureLabel(const QPixmap& picture);
// The printer picture of the page headers, `side` pixels high.
QPixmap PrinterPicture(int side);
// A flat "More Info..." button that shows the help topic beside itself; an
// empty topic gives a button without an action.
TSpeedButton1* MoreInfoButton(QWidget* parent, const std::string& topic);

}  // namespace zk350
