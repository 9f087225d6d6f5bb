// The results window: the page control ResultsPageControl with its "Main"
// sheet (MessagesSheet), which holds the list of a document's messages
// (ResultsListView) or, while the document has no result, the notice panel
// (MessagesPanel); and beside it the dockable "Message Window"
// (MessagePanelSPX) with the read-only detail pane (LMDResultsMessageEdit).
//
// Documents fill the list through the ResultsSink interface; the main window
// reacts to the list's selection, header clicks and pop-up menu.
#pragma once

#include "documents/ResultsSink.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QDockWidget;
class QAction;

namespace vandrel::mainwindow {

class ResultsWindow final : public QMainWindow, public ResultsSink {
public:
    // The notice panel is the main window's MessagesPanel; the results
    // window takes it into its "Main" sheet.
    ResultsWindow(QLabel *messagesPanel, QWidget *parent);
    ~ResultsWindow() override;

    // ResultsSink
    void beginUpdate() override;
    void endUpdate() override;
    void clearItems() override;
    void addItem(msginfoclass *message) override;
    void sortItems(int order) override;
    void showNotice(bool noResult) override;
    void setDetailText(const std::u16string &text) override;
    bool messagesPageActive() const override;
    msginfoclass *selectedMessage() const override;
    void showSelected(msginfoclass *message) override;

    // The list's rows.
    int rowCount() const;
    int selectedRow() const; // -1 none
    msginfoclass *messageAt(int row) const;
    // The message types of the rows, in list order.
    std::vector<int> rowTypes() const;
    // Selects a row (raising the selection handler) and scrolls it into view.
    void selectRow(int row);
    void clearSelection();
    bool listShown() const;
    bool mainSheetShown() const;
    void showMainSheet();
    std::u16string detailText() const;

    QTabWidget *ResultsPageControl = nullptr;
    QWidget *MessagesSheet = nullptr;
    QTreeWidget *ResultsListView = nullptr;
    QLabel *MessagesPanel = nullptr;
    QDockWidget *MessagePanelSPX = nullptr;
    QPlainTextEdit *LMDResultsMessageEdit = nullptr;

    // The pop-up menu of the list and its items.
    QMenu *ResultsPopupMenu = nullptr;
    QAction *ResultsPopupValidate = nullptr;
    QAction *ResultsPopupValidateWithWizard = nullptr;
    QAction *ResultsPopupMessageOptions = nullptr;
    QAction *ResultsPopupMessageOptionsSeparatorItem = nullptr;
    QAction *ResultsPopupClear = nullptr;
    QAction *ResultsPopupRefresh = nullptr;
    QMenu *ResultsPopupCopyToClipboard = nullptr;
    QAction *ResultsPopupCopyToClipboardInText = nullptr;
    QAction *ResultsPopupCopySelectedToClipboardInText = nullptr;
    QAction *ResultsPopupExportLinksAll = nullptr;
    QAction *ResultsPopupExportLinksBad = nullptr;
    QAction *ResultsPopupQuickHelp = nullptr;

    // What the main window does on the window's events.
    std::function<void(msginfoclass *message)> onSelectItem; // a selection, not a deselection
    std::function<void(int how)> onActivate;                  // 1 click, 2 double-click
    std::function<void(int column)> onColumnClick;
    std::function<void()> onPanelClick;                        // the notice panel was clicked
    std::function<void()> onListEnter;                         // the focus entered the list
    std::function<void()> onCopySelected;                      // Ctrl+C in the list
    std::function<void()> onSheetChange;
    std::function<void(QMenu *menu)> onPopup;                  // before the pop-up opens

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPopupMenu();
    int updateDepth_ = 0;
    QStackedWidget *sheetStack_ = nullptr;
};

// Deletes separator items from the top of a pop-up menu until its first
// item is not a separator.
void removeLeadingSeparators(QMenu *menu);

} // namespace vandrel::mainwindow
