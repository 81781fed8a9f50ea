#pragma once

class QAction;
class QLabel;
class QMainWindow;
class QMenu;

// The order editor's commands with their menus, toolbar and the item context menu.
// The window connects and enables them; what they do is the window's business.
struct EditorCommands {
    // Creates the actions as children of the window and puts them into its menus and toolbar.
    void build(QMainWindow *window);

    QAction *acClose = nullptr;
    QAction *acPotvrd = nullptr;
    QAction *acDelete = nullptr;
    QAction *acUnmark = nullptr;
    QAction *acSberna = nullptr;
    QAction *acPreview = nullptr;
    QAction *acUpravy = nullptr;
    QAction *acMaska = nullptr;
    QAction *acAddFile = nullptr;
    QAction *acDelFile = nullptr;
    QAction *acCopy = nullptr;
    // The state message at the end of the toolbar (red, bold).
    QLabel *lbInfo = nullptr;
    // The context menu of the item list and the thumbnails.
    QMenu *itemMenu = nullptr;
};
