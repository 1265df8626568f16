// The profile manager: the profiles of the profile folder as a tree by
// printer, media, ink, ink set and output mode, five filters, the diagrams and
// description of the profile under the cursor, import, the compiler and the
// profile web page.
#pragma once

#include <QDialog>
#include <QTimer>

#include <array>
#include <string>

#include "Drivers/Dialogs/ProfileCatalog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zk350 {

class Tfgetprofile : public QDialog {
    Q_OBJECT
public:
    explicit Tfgetprofile(QWidget* parent = nullptr);
    ~Tfgetprofile() override;

    void BuildFilters();
    void BuildTree();
    void AddFilterValues(const std::string& Path);
    void AddProfileIfMatching(const std::string& Path);
    void ShowProfile(const std::string& Path);
    void Preselect(const std::string& Path, const std::string& Model);

    // Handlers.
    void TreeView1Change(QTreeWidgetItem* Node, QTreeWidgetItem* Previous = nullptr);
    void dselectClick();
    void dcompileClick();
    void OpenProfileClick();
    void WebUpdateClick();
    void OpenFileClick();
    void ExpandAllClick();
    void CollapseAllClick();
    void FilterClick();
    void ResetClick();
    void SetPathsClick();
    void FlushCachedDataClick();
    void PopupMenu1Popup();

    // The path of the profile under the cursor (the hidden label's text).
    std::string CurrentFileName() const { return currentFileName_; }
    // The profile's data of a leaf; null for a category node.
    const Tpdata* DataOf(QTreeWidgetItem* Node) const;
    // Draws the diagrams of the profile under the cursor now, when a tree
    // move has left them waiting.
    void ShowPendingDiagrams();
    TProfileCatalog& Catalog() { return catalog_; }

    std::string SelectedProfile;
    TProfileTree Profiles;

    QTreeWidget* TreeView1 = nullptr;
    QToolButton* ExpandAll = nullptr;
    QToolButton* CollapseAll = nullptr;
    QCheckBox* Compiled = nullptr;
    QLabel* label_warn = nullptr;
    QLabel* label_filename = nullptr;
    QToolButton* dcompile = nullptr;
    QToolButton* OpenButton = nullptr;
    QToolButton* WebButton = nullptr;
    QLabel* GamutImage = nullptr;
    QLabel* ToneImage = nullptr;
    QPlainTextEdit* ProfileInfo = nullptr;
    QComboBox* comboPtype = nullptr;
    QComboBox* comboMtype = nullptr;
    QComboBox* comboItype = nullptr;
    QComboBox* comboInkSet = nullptr;
    QComboBox* comboRtype = nullptr;
    QToolButton* ResetButton = nullptr;
    QPushButton* dselect = nullptr;
    QPushButton* CancelButton = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* OpenProfile1 = nullptr;
    QAction* WebUpdate1 = nullptr;
    QAction* CompileProfile1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* SetPaths1 = nullptr;
    QAction* FlushCachedData1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PopupExpandAll1 = nullptr;
    QAction* PopupCollapseAll1 = nullptr;
    QAction* OpenFile1 = nullptr;

    std::array<QComboBox*, kProfileFilterCount> Filters() const;

    void done(int result) override;

private:
    void Compile(const std::string& Path);
    void ClearDiagrams();
    void ShowDiagrams(const std::string& Path);

    TProfileCatalog catalog_;
    TProfileFilters filters_;
    std::string currentFileName_;
    std::string diagramsFor_;
    QTimer diagramTimer_;
    bool building_ = false;
    bool deferDiagrams_ = false;
};

// Runs the manager on the profile folder with the current profile preselected;
// the chosen profile's path, or "" when none was chosen (also without a
// widget application).
std::string ChooseProfile(const std::string& CurrentPath, const std::string& Model);

}  // namespace zk350
