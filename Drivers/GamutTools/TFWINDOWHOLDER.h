#pragma once
// The GMA window list: thumbnails of GMA sets side by side in one window, for
// comparing them; a click hands a thumbnail's set to the list's owner (the
// soft-proof window), which is reached only through TGmaListOwner.

#include <QMainWindow>
#include <QPointer>

#include <vector>

#include "Drivers/GamutTools/GmaWindowLayout.h"
#include "Platform/WindowGuard.h"
#include "zk350/plugin.h"

class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace zk350 {

class TFGMAWINDOW;

// What the list asks of its owner.
class TGmaListOwner {
public:
    virtual ~TGmaListOwner() = default;
    // Takes the set for editing, its "Add" button disabled.
    virtual void SetGMA(const TGMASettings& set) = 0;
    virtual void AddAll() = 0;
    virtual void PrintSamples() = 0;
    virtual void BringToFront() = 0;
};

// The thumbnails in the order they were added, hidden ones included.
extern std::vector<TFGMAWINDOW*> GMAWindows;
// Frees every thumbnail, from the last to the first.
void ClearGMAWindows();

class TFWINDOWHOLDER : public QMainWindow {
    Q_OBJECT
public:
    TFWINDOWHOLDER(QWidget* parent, TGmaListOwner* owner);
    ~TFWINDOWHOLDER() override;

    // Left and top of the next thumbnail.
    int NextOffset = 0;

    void UpdateList();
    // Adds a thumbnail of the picture and set at (NextOffset, NextOffset).
    TFGMAWINDOW* AddGMAWindow(const QImage& picture, const TGMASettings& set);
    // Renders the preview with the set (CurrentGMA and the palette are put
    // back afterwards) and adds it.
    TFGMAWINDOW* AddRenderedGMAWindow(const TGMASettings& set);

    void Tile();
    void Cascade();
    void SmallWindows();
    void LargeWindows();
    // Writes the visible thumbnails' sets to a .gmw file.
    void SaveGMAWindows(const std::string& fileName);
    // Reads a .gmw file into thumbnails (the boxes of the reader included).
    void OpenGMAWindows(const std::string& fileName);

    // Handlers of the tool buttons and menus.
    void tooldeleteClick();
    void toolloadClick();
    void toolsaveClick();
    void toolallClick();
    void tooleditClick();
    void toolprintClick();
    void CloseListClick();

    // A thumbnail's set was clicked.
    void ThumbnailClicked(TFGMAWINDOW* window, bool bringOwnerToFront);
    // Where a thumbnail dragged to `proposed` (panel pixels) goes.
    TLayoutRect SnapDragged(TFGMAWINDOW* window, const TLayoutRect& proposed) const;

    TGmaListOwner* Owner() const { return owner_; }

    QToolButton* tooldelete;
    QToolButton* toolload;
    QToolButton* toolsave;
    QToolButton* toolall;
    QToolButton* tooledit;
    QToolButton* toolprint;
    QToolButton* tooltile;
    QToolButton* toolcascade;
    QToolButton* toolbig;
    QToolButton* toolsmall;
    QFrame* Panel1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    TBusyFlag Busy;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TGmaListOwner* owner_;
};

// The list window for an owner; null without a widget application.
TFWINDOWHOLDER* CreateGMAWindowList(QWidget* parent, TGmaListOwner* owner);

}  // namespace zk350
