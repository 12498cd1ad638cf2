// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The pages: the tree that shows them with the marks of unwritten values,
// the forms the applier knows, the worker's set-up of the pages, their
// defaults.

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeWidget>

#include "app/MainWindowShared.h"
#include "app/UnwrittenChanges.h"
#include "pages/OutputApplier.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"

using t3mainwindow::TreeEntries;
using t3mainwindow::TTreeEntry;

// The form's object name at this moment becomes the key the applier finds it by, so it must be set
// beforehand. A null form is ignored.
void TformMain::RegisterOutputForm(QObject* form) {
    if (form)
        applier_->RegisterForm(form->objectName(), form);
}

TformIncl* TformMain::Page(const QString& name) const {
    return FindPage(pages_, name);
}

// Rebuilds the tree from TreeEntries, leaving out entries whose page is missing or not shown. The
// tree's signals are blocked so that clearing and refilling it does not look like the user
// selecting a page.
void TformMain::RefreshPageTree() {
    const QSignalBlocker block(tree_);
    tree_->clear();
    for (const TTreeEntry& entry : TreeEntries) {
        TformIncl* page = Page(QString::fromLatin1(entry.page));
        if (!page || !page->ShownInTree())
            continue;
        auto* item = new QTreeWidgetItem(tree_, QStringList{tr(entry.caption)});
        // The row keeps the page's name, not a pointer; marking and selecting look the page up by
        // it.
        item->setData(0, Qt::UserRole, page->objectName());
    }
    MarkPageTree();
    // A current page the tree no longer lists gives way to the first of pages_.
    if (currentPage_ && !currentPage_->ShownInTree())
        currentPage_ = nullptr;
    if (!currentPage_) {
        if (!pages_.empty())
            SelectPage(pages_.front());
        return;
    }
    SelectPage(currentPage_);
}

// A page without a tree entry gets its object name, a null page an empty string.
QString TformMain::PageCaption(const TformIncl* page) const {
    for (const TTreeEntry& entry : TreeEntries)
        if (page && page->objectName() == QLatin1String(entry.page))
            return tr(entry.caption);
    return page ? page->objectName() : QString();
}

// Each text is built afresh from the caption, so marks never pile up: a changed "GPRS" becomes
// "GPRS *" and later plain "GPRS" again.
void TformMain::MarkPageTree() {
    if (!unwritten_)
        return;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        TformIncl* page = Page(item->data(0, Qt::UserRole).toString());
        const bool changed = page && unwritten_->Changed(page);
        const QString caption = PageCaption(page);
        item->setText(0, changed ? caption + QStringLiteral(" *") : caption);
        item->setToolTip(
            0, changed ? tr("Изменения на этой странице не записаны в устройство") : QString());
    }
}

void TformMain::SelectPage(TformIncl* page) {
    if (!page)
        return;
    host_->setCurrentWidget(page);
    currentPage_ = page;
    // Without the block, setting the row here could come back through OnTreeSelection. A page with
    // no row is still shown in host_.
    const QSignalBlocker block(tree_);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == page->objectName()) {
            tree_->setCurrentItem(item);
            break;
        }
    }
}

void TformMain::OnTreeSelection() {
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    if (items.isEmpty())
        return;
    if (TformIncl* page = Page(items.first()->data(0, Qt::UserRole).toString()))
        SelectPage(page);
}

TPageSnapshot TformMain::CopyPages() const {
    return ::CopyPages(pages_);
}

void TformMain::SetupPages(const TController& controller) {
    // What the set-up changes on a page the user had not changed is no
    // change of the user's.
    const std::vector<TformIncl*> changed = unwritten_->ChangedPages();
    SetupPagesForUnit(pages_, controller);
    unwritten_->SettleAllBut(changed);
    // Comes after the settling, because the rebuild also redraws the marks from what still counts
    // as changed.
    RefreshPageTree();
}

// Settles pages as SetupPages does, but neither rebuilds the tree nor redraws its marks.
void TformMain::ShowUnitMode(int mode, const std::string& sleepCode) {
    const std::vector<TformIncl*> changed = unwritten_->ChangedPages();
    ShowUnitModeOnPages(pages_, mode, sleepCode);
    unwritten_->SettleAllBut(changed);
}

// Nothing is settled afterwards, so values the defaults change can still count as unwritten.
void TformMain::DefaultsOfPage() {
    if (currentPage_)
        currentPage_->LoadDefaults();
}

// Goes through pages_, so pages hidden from the tree get their defaults too.
void TformMain::DefaultsOfAll() {
    for (TformIncl* page : pages_)
        page->LoadDefaults();
}
