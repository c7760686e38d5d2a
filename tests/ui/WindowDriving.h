// Driving the windows from a QtTest as a player would: finding named controls, finding and
// clicking tree nodes by their keys.
#pragma once

#include "core/AppState.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QTreeWidget>
#include <QtTest>

namespace gobshelf::ui_test {

// The control called name; a missing one ends the test program, as every later step needs it.
template <typename T> T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QLatin1String(name));
    if (!child) qFatal("no control %s", name);
    return child;
}

// The node with this key under a parent with parentKey (an empty one for a root).
inline QTreeWidgetItem* ItemWithKey(QTreeWidget* tree, const QString& key,
                                    const QString& parentKey) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString parent =
            item->parent() ? item->parent()->data(0, Qt::UserRole).toString() : QString();
        if (item->data(0, Qt::UserRole).toString() == key && parent == parentKey) return item;
    }
    return nullptr;
}

// Expands the node's parents and scrolls it into view; the middle of the node.
inline QPoint ShowItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        tree->expandItem(p);
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

inline void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ShowItem(tree, item));
}

// As the window system delivers one: a press and release, then the double-click.
inline void DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    const QPoint at = ShowItem(tree, item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

} // namespace gobshelf::ui_test
