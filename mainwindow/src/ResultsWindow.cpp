/*
 * Shows validation messages in a list, with a side dock for the detail text and a notice panel
 * that takes the list's place when there is no result. User actions leave through the on...
 * callbacks, which may be unset and are tested before each call. Rows hold plain pointers to
 * messages that this window does not own. The counter updateDepth_ is shared by the methods that
 * change rows or the selection: while it is above zero, selection changes are not reported.
 * Changes made by the program therefore do not look like the user's choice.
 */
#include "mainwindow/ResultsWindow.h"

#include "core/volatileclass.h"
#include "documents/DocumentMessages.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vandrel::mainwindow {
namespace {

// The size is passed along, so the text needs no terminating zero and may contain one.
QString qs(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The message pointer sits in the user data of column 0, where addItem puts it. A null item gives
// a null message, so callers can pass the result of a failed lookup.
msginfoclass *itemMessage(const QTreeWidgetItem *item)
{
    return item ? static_cast<msginfoclass *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// Images of the message kinds: 0 error, 1 warning, 2 message, 3 comment.
QIcon messageImage(int index)
{
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                                     QStyle::SP_MessageBoxInformation,
                                                     QStyle::SP_FileDialogInfoView};
    // An index outside the table gives an empty icon instead of reading past its end.
    if (index < 0 || index >= int(std::size(pixmaps)))
        return {};
    return QApplication::style()->standardIcon(pixmaps[index]);
}

} // namespace

void removeLeadingSeparators(QMenu *menu)
{
    if (!menu)
        return;
    // The action list is fetched again on each pass because removing an action changes it. A menu
    // made of separators alone ends up empty.
    while (!menu->actions().isEmpty() && menu->actions().front()->isSeparator())
        menu->removeAction(menu->actions().front());
}

// The label must not be null: it is moved into this window's stack and becomes one of its two
// pages, beside the list. The callbacks are connected last, when all the widgets they use exist.
ResultsWindow::ResultsWindow(QLabel *messagesPanel, QWidget *parent) : QMainWindow(parent), MessagesPanel(messagesPanel)
{
    setObjectName(QStringLiteral("ResultsWindow"));
    // QMainWindow makes itself a top-level window by default. Plain widget flags let it sit inside
    // its parent.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks);

    ResultsPageControl = new QTabWidget(this);
    ResultsPageControl->setObjectName(QStringLiteral("ResultsPageControl"));
    ResultsPageControl->setDocumentMode(true);
    MessagesSheet = new QWidget(ResultsPageControl);
    MessagesSheet->setObjectName(QStringLiteral("MessagesSheet"));
    auto *layout = new QVBoxLayout(MessagesSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    sheetStack_ = new QStackedWidget(MessagesSheet);
    layout->addWidget(sheetStack_);

    ResultsListView = new QTreeWidget(sheetStack_);
    ResultsListView->setObjectName(QStringLiteral("ResultsListView"));
    ResultsListView->setRootIsDecorated(false);
    ResultsListView->setUniformRowHeights(true);
    ResultsListView->setAllColumnsShowFocus(true);
    ResultsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultsListView->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Line"), QStringLiteral("Message")});
    ResultsListView->header()->setSectionsClickable(true);
    ResultsListView->header()->setStretchLastSection(true);
    ResultsListView->setColumnWidth(0, 90);
    // A wider default width is kept; only one below 42 is raised.
    ResultsListView->setColumnWidth(1, std::max(ResultsListView->columnWidth(1), 42));
    ResultsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the list's focus and key events before the list does, which lets eventFilter
    // take over the copy key.
    ResultsListView->installEventFilter(this);
    sheetStack_->addWidget(ResultsListView);

    // The panel comes with the text it shows now.
    MessagesPanel->setParent(sheetStack_);
    MessagesPanel->setCursor(Qt::PointingHandCursor);
    MessagesPanel->installEventFilter(this);
    sheetStack_->addWidget(MessagesPanel);
    sheetStack_->setCurrentWidget(MessagesPanel);

    // The sheet's tab is hidden: it is the only page of the control.
    ResultsPageControl->addTab(MessagesSheet, QStringLiteral("Main"));
    ResultsPageControl->tabBar()->hide();
    setCentralWidget(ResultsPageControl);

    MessagePanelSPX = new QDockWidget(QStringLiteral("Message Window"), this);
    MessagePanelSPX->setObjectName(QStringLiteral("MessagePanelSPX"));
    MessagePanelSPX->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // DockWidgetFloatable is left out, so the dock can change sides or be closed but not be pulled
    // out into its own window.
    MessagePanelSPX->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    LMDResultsMessageEdit = new QPlainTextEdit(MessagePanelSPX);
    LMDResultsMessageEdit->setObjectName(QStringLiteral("LMDResultsMessageEdit"));
    LMDResultsMessageEdit->setReadOnly(true);
    LMDResultsMessageEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MessagePanelSPX->setWidget(LMDResultsMessageEdit);
    addDockWidget(Qt::RightDockWidgetArea, MessagePanelSPX);
    resizeDocks({MessagePanelSPX}, {320}, Qt::Horizontal);

    buildPopupMenu();

    QObject::connect(ResultsListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = ResultsListView->selectedItems();
        // An emptied selection is not reported either, so onSelectItem is called only when a row
        // is selected.
        if (updateDepth_ == 0 && !selected.isEmpty() && onSelectItem)
            onSelectItem(itemMessage(selected.front()));
    });
    QObject::connect(ResultsListView, &QTreeWidget::itemClicked, this, [this] {
        // The number is the click count: 1 here, 2 for a double click. The first click of a double
        // click arrives here too, so the receiver can get 1 and then 2.
        if (onActivate)
            onActivate(1);
    });
    QObject::connect(ResultsListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (onActivate)
            onActivate(2);
    });
    QObject::connect(ResultsListView->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (onColumnClick)
            onColumnClick(column);
    });
    QObject::connect(ResultsListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Called before the menu opens, so the receiver can still adapt the items to the current
        // state.
        if (onPopup)
            onPopup(ResultsPopupMenu);
        // The signal gives the position relative to the viewport, which lies below the header, so
        // the viewport must do the mapping.
        ResultsPopupMenu->popup(ResultsListView->viewport()->mapToGlobal(at));
    });
    QObject::connect(ResultsPageControl, &QTabWidget::currentChanged, this, [this] {
        if (onSheetChange)
            onSheetChange();
    });
}

// The child widgets are deleted later by the base class, so the filters come off while this object
// is still whole. Both widgets must still exist here, which means nobody else may delete the panel
// first.
ResultsWindow::~ResultsWindow()
{
    ResultsListView->removeEventFilter(this);
    MessagesPanel->removeEventFilter(this);
}

void ResultsWindow::buildPopupMenu()
{
    ResultsPopupMenu = new QMenu(this);
    ResultsPopupMenu->setObjectName(QStringLiteral("ResultsPopupMenu"));
    auto item = [](QMenu *menu, const char *name, const char *caption) {
        QAction *action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // The object name differs from the member's name here, so a lookup by object name must use
    // ResultsPopupValidateHTML.
    ResultsPopupValidate = item(ResultsPopupMenu, "ResultsPopupValidateHTML", "&Validate");
    // This edition has no validation wizard: the item stays hidden.
    ResultsPopupValidateWithWizard = item(ResultsPopupMenu, "ResultsPopupValidateWithWizard", "Validate with Wi&zard");
    ResultsPopupValidateWithWizard->setVisible(false);
    ResultsPopupMenu->addSeparator();
    ResultsPopupMessageOptions = item(ResultsPopupMenu, "ResultsPopupMessageOptions", "&Message Options");
    // Unlike the other separators this one is kept in a member and named, so it can be reached on
    // its own.
    ResultsPopupMessageOptionsSeparatorItem = ResultsPopupMenu->addSeparator();
    ResultsPopupMessageOptionsSeparatorItem->setObjectName(QStringLiteral("ResultsPopupMessageOptionsSeparatorItem"));
    ResultsPopupClear = item(ResultsPopupMenu, "ResultsPopupClear", "&Clear Results");
    ResultsPopupRefresh = item(ResultsPopupMenu, "ResultsPopupRefresh", "&Refresh View");
    ResultsPopupCopyToClipboard = ResultsPopupMenu->addMenu(QStringLiteral("Copy Messages to Clipboard"));
    ResultsPopupCopyToClipboard->setObjectName(QStringLiteral("ResultsPopupCopyToClipboard"));
    ResultsPopupCopyToClipboardInText =
        item(ResultsPopupCopyToClipboard, "ResultsPopupCopyToClipboardInText", "In &Text Format");
    ResultsPopupCopySelectedToClipboardInText =
        item(ResultsPopupCopyToClipboard, "ResultsPopupCopySelectedToClipboardInText", "&Selected Message Only");
    ResultsPopupExportLinksAll = item(ResultsPopupMenu, "ResultsPopupExportLinksAll", "E&xport Links to Text (all)");
    ResultsPopupExportLinksBad = item(ResultsPopupMenu, "ResultsPopupExportLinksBad", "Export Links to Text (bad)");
    ResultsPopupMenu->addSeparator();
    ResultsPopupQuickHelp = item(ResultsPopupMenu, "ResultsPopupQuickHelp", "&Quick Help");
}

// Handles clicks on the notice panel and focus and copy keys on the list. Returning true ends the
// event here; everything else goes on to the base class and then to the widget.
bool ResultsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MessagesPanel && event->type() == QEvent::MouseButtonRelease) {
        // Only a left click validates: the right button opens the panel's
        // pop-up menu, and a button let go outside the panel is no click.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && MessagesPanel->rect().contains(mouse->pos()) && onPanelClick)
            onPanelClick();
        // A release of any button is used up, even when it did not count as a click.
        return true;
    }
    if (watched == ResultsListView) {
        // Focus is only reported, not used up, so the list still takes it in the normal way.
        if (event->type() == QEvent::FocusIn && onListEnter)
            onListEnter();
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Copy)) {
                if (onCopySelected)
                    onCopySelected();
                // Used up even without a callback; otherwise the list's own handling would copy
                // the text of the current cell.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Calls may be nested. Only the outermost pair switches painting off and on, and selection changes
// stay unreported until the last endUpdate.
void ResultsWindow::beginUpdate()
{
    if (updateDepth_++ == 0)
        ResultsListView->setUpdatesEnabled(false);
}

void ResultsWindow::endUpdate()
{
    // A call without a matching beginUpdate is ignored, so the depth cannot become negative.
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        ResultsListView->setUpdatesEnabled(true);
}

void ResultsWindow::clearItems()
{
    // Raised directly, without beginUpdate, because only the selection report has to be held back
    // here. The rows are deleted, the messages they point to are not.
    ++updateDepth_;
    ResultsListView->clear();
    --updateDepth_;
}

// The texts are copied into the row, so later changes to the message do not show until it is added
// again. The pointer is kept as well: the message must live until its row is gone.
void ResultsWindow::addItem(msginfoclass *message)
{
    if (!message)
        return;
    auto *item = new QTreeWidgetItem(ResultsListView);
    item->setText(0, qs(message->typeLabel));
    item->setText(1, qs(message->lineText));
    item->setText(2, qs(message->text));
    item->setToolTip(2, qs(message->text));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(message)));
    // A negative index means no icon.
    if (message->imageIndex >= 0)
        item->setIcon(0, messageImage(message->imageIndex));
}

// Sorts only when bit 0x4 is set and otherwise keeps the rows in their order. The whole value goes
// on to compareMessages.
void ResultsWindow::sortItems(int order)
{
    if (!(order & 0x4))
        return;
    ++updateDepth_;
    // Taking the rows out loses the selection, so the message is remembered and its row is
    // selected again afterwards.
    msginfoclass *selected = selectedMessage();
    std::vector<QTreeWidgetItem *> items;
    // takeTopLevelItem hands each row over to this function. Until they are added back nothing
    // else owns them, so leaving early in between would lose them.
    while (ResultsListView->topLevelItemCount() > 0)
        items.push_back(ResultsListView->takeTopLevelItem(0));
    // A stable sort keeps equal messages in the order they had before.
    std::stable_sort(items.begin(), items.end(), [order](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        const msginfoclass *ma = itemMessage(a), *mb = itemMessage(b);
        return ma && mb && documents::compareMessages(*ma, *mb, order) < 0;
    });
    for (QTreeWidgetItem *item : items)
        ResultsListView->addTopLevelItem(item);
    for (QTreeWidgetItem *item : items)
        if (selected && itemMessage(item) == selected)
            ResultsListView->setCurrentItem(item);
    --updateDepth_;
}

// Chooses the visible page of the stack. The notice also empties the detail text, since no message
// is left for it to belong to; going back to the list leaves that text alone.
void ResultsWindow::showNotice(bool noResult)
{
    if (noResult) {
        MessagesPanel->setText(QString::fromUtf16(notValidatedText(1)));
        sheetStack_->setCurrentWidget(MessagesPanel);
        setDetailText(std::u16string());
    } else {
        sheetStack_->setCurrentWidget(ResultsListView);
    }
}

void ResultsWindow::setDetailText(const std::u16string &text)
{
    LMDResultsMessageEdit->setPlainText(qs(text));
}

std::u16string ResultsWindow::detailText() const
{
    return LMDResultsMessageEdit->toPlainText().toStdU16String();
}

bool ResultsWindow::messagesPageActive() const
{
    return ResultsPageControl->currentWidget() == MessagesSheet;
}

bool ResultsWindow::mainSheetShown() const
{
    return messagesPageActive();
}

void ResultsWindow::showMainSheet()
{
    ResultsPageControl->setCurrentWidget(MessagesSheet);
}

bool ResultsWindow::listShown() const
{
    return sheetStack_->currentWidget() == ResultsListView;
}

// Falls back to the current row when none is selected. Qt keeps a current row after
// clearSelection, so this can return a message while selectedRow returns -1.
msginfoclass *ResultsWindow::selectedMessage() const
{
    const QList<QTreeWidgetItem *> selected = ResultsListView->selectedItems();
    if (!selected.isEmpty())
        return itemMessage(selected.front());
    return itemMessage(ResultsListView->currentItem());
}

// Marks the row of a message without reporting it to onSelectItem. Rows are matched by pointer,
// and if none matches the selection stays as it is.
void ResultsWindow::showSelected(msginfoclass *message)
{
    for (int row = 0; row < rowCount(); ++row) {
        QTreeWidgetItem *item = ResultsListView->topLevelItem(row);
        if (itemMessage(item) != message)
            continue;
        ++updateDepth_;
        ResultsListView->setCurrentItem(item);
        item->setSelected(true);
        ResultsListView->scrollToItem(item);
        --updateDepth_;
        return;
    }
}

int ResultsWindow::rowCount() const
{
    return ResultsListView->topLevelItemCount();
}

int ResultsWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = ResultsListView->selectedItems();
    return selected.isEmpty() ? -1 : ResultsListView->indexOfTopLevelItem(selected.front());
}

// Qt returns no item for a row out of range, so the result is then null.
msginfoclass *ResultsWindow::messageAt(int row) const
{
    return itemMessage(ResultsListView->topLevelItem(row));
}

// Rows without a message get 0 instead of being skipped, so an index in the result is also a row
// number. nextMessageRow relies on that.
std::vector<int> ResultsWindow::rowTypes() const
{
    std::vector<int> types;
    for (int row = 0; row < rowCount(); ++row) {
        const msginfoclass *message = messageAt(row);
        types.push_back(message ? message->type : 0);
    }
    return types;
}

// Unlike showSelected, this reports the selection to onSelectItem, as if the user had chosen the
// row. A row out of range does nothing.
void ResultsWindow::selectRow(int row)
{
    QTreeWidgetItem *item = ResultsListView->topLevelItem(row);
    if (!item)
        return;
    // Selecting the selected row again goes to its message again.
    if (item->isSelected()) {
        // Clearing is kept quiet; selecting the row again below is then a real change and gets
        // reported.
        ++updateDepth_;
        ResultsListView->clearSelection();
        --updateDepth_;
    }
    ResultsListView->setCurrentItem(item);
    item->setSelected(true);
    ResultsListView->scrollToItem(item);
}

void ResultsWindow::clearSelection()
{
    ++updateDepth_;
    ResultsListView->clearSelection();
    --updateDepth_;
}

} // namespace vandrel::mainwindow
