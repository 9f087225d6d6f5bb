// The drag-and-drop windows: the small always-on-top window that validates
// dropped files or runs the default tool on them, and the dialog that
// chooses that tool.
#pragma once

#include "core/toolsclass.h"

#include <QDialog>
#include <QList>
#include <QUrl>
#include <QWidget>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class TZNTQEForm;

namespace vandrel::mainwindow {

class TDragDropForm : public QWidget {
public:
    TDragDropForm(TZNTQEForm &form, QWidget *owner);

    // Validates the dropped files, runs the default tool on them, or both, as
    // the two drop choices say. Items that are no readable local file are
    // reported and passed over.
    void HandleDroppedFiles(const QList<QUrl> &urls);
    // The pause between files while validating; tests shorten it.
    static inline int dropPauseMs = 1500;

    QMenu *popupMenu() const { return popup_; }
    // Sets the check marks and the Revalidate item as the menu opens.
    void popupMenuOpening();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // 1 go on with the next file, 0 stop.
    int reportFailure(bool tool, const QString &name, bool last);
    QAction *addItem(const char *name, const char *caption, const char *shortcut);

    TZNTQEForm &form_;
    QLabel *picture_ = nullptr;
    QMenu *popup_ = nullptr;
    QAction *revalidate_ = nullptr;
    QAction *useTool_ = nullptr;
    QAction *useValidator_ = nullptr;
    bool handling_ = false;
};

class TDragDropToolForm : public QDialog {
public:
    TDragDropToolForm(TZNTQEForm &form, QWidget *owner);

    // The radio item of the job type; a type outside the group leaves the
    // selection as it was.
    void selectType(int jobType);
    int selectedType() const; // -1 when none is chosen
    toolsclass &toolsCopy() { return copy_; }

    void accept() override;

private:
    TZNTQEForm &form_;
    toolsclass copy_;
    QButtonGroup *radios_ = nullptr;
    QCheckBox *showCheck_ = nullptr;
};

} // namespace vandrel::mainwindow
