// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Adapters of the kinds that hold items: drop-down lists (plain and with
// images), list and tree views and string grids; and the cells and items
// as the sequences count and name them.

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QCoreApplication>
#include <QTableWidget>
#include <QTreeWidget>

#include "pages/ControlAdapter.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"

using namespace t3kind;

namespace {

QComboBox* Box(QObject* o) {
    return static_cast<QComboBox*>(o);
}

QTableWidget* Grid(QObject* o) {
    return qobject_cast<QTableWidget*>(o);
}
const QTableWidget* Grid(const QObject* o) {
    return qobject_cast<const QTableWidget*>(o);
}

int FixedRows(const QObject* grid) {
    const QVariant v = grid->property("fixedRows");
    return v.isValid() ? v.toInt() : 1;
}
int FixedCols(const QObject* grid) {
    const QVariant v = grid->property("fixedCols");
    return v.isValid() ? v.toInt() : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Grids: the fixed row and column are the table's headers

QString GridCell(const QObject* grid, int row, int column) {
    const QTableWidget* g = Grid(grid);
    if (!g || row < 0 || column < 0)
        return {};
    const int fr = FixedRows(grid);
    const int fc = FixedCols(grid);
    const QTableWidgetItem* item = nullptr;
    if (row < fr && column < fc)
        return g->property("cornerText").toString();
    if (row < fr)
        item = g->horizontalHeaderItem(column - fc);
    else if (column < fc)
        item = g->verticalHeaderItem(row - fr);
    else
        item = g->item(row - fr, column - fc);
    return item ? item->text() : QString();
}

void SetGridCell(QObject* grid, int row, int column, const QString& text) {
    QTableWidget* g = Grid(grid);
    if (!g || row < 0 || column < 0)
        return;
    const int fr = FixedRows(grid);
    const int fc = FixedCols(grid);
    if (row < fr && column < fc) {
        g->setProperty("cornerText", text);
        return;
    }
    // A cell beyond the grid grows it, as far as the cell.
    if (row >= fr && row - fr >= g->rowCount())
        g->setRowCount(row - fr + 1);
    if (column >= fc && column - fc >= g->columnCount())
        g->setColumnCount(column - fc + 1);
    if (row < fr) {
        auto* item = g->horizontalHeaderItem(column - fc);
        if (!item)
            g->setHorizontalHeaderItem(column - fc, item = new QTableWidgetItem);
        item->setText(text);
    } else if (column < fc) {
        auto* item = g->verticalHeaderItem(row - fr);
        if (!item)
            g->setVerticalHeaderItem(row - fr, item = new QTableWidgetItem);
        item->setText(text);
    } else {
        auto* item = g->item(row - fr, column - fc);
        if (!item)
            g->setItem(row - fr, column - fc, item = new QTableWidgetItem);
        item->setText(text);
    }
}

int GridRowCount(const QObject* grid) {
    const QTableWidget* g = Grid(grid);
    return g ? g->rowCount() + FixedRows(grid) : 0;
}

// ---------------------------------------------------------------------------
// Items as they came

QString ItemSourceText(const QComboBox* box, int index) {
    if (!box || index < 0 || index >= box->count())
        return {};
    const QVariant source = box->itemData(index, ItemSourceRole);
    return source.isValid() ? source.toString() : box->itemText(index);
}

void AddListRow(QTreeWidget* list, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list);
    for (int c = 0; c < cells.size(); ++c) {
        const QString& cell = cells[c];
        if (t3text::IsKnown(cell)) {
            item->setData(c, ItemSourceRole, cell);
            item->setText(c, t3text::Shown(cell));
        } else {
            item->setText(c, cell);
        }
    }
}

QString ListCellSource(const QTreeWidgetItem* item, int column) {
    if (!item)
        return {};
    const QVariant source = item->data(column, ItemSourceRole);
    return source.isValid() ? source.toString() : item->text(column);
}

void RetranslateListCells(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        for (int c = 0; c < item->columnCount(); ++c) {
            const QVariant source = item->data(c, ItemSourceRole);
            if (source.isValid())
                item->setText(c, t3text::Shown(source.toString()));
        }
    }
}

// ---------------------------------------------------------------------------
// The adapters

namespace {

// The one place a list's selection is set: an index the list does not have
// selects nothing.
void SelectIndex(QObject* o, int index) {
    QComboBox* box = Box(o);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void SaveIndex(QObject* o, TIniFile& ini, const QString& section, const QString& key) {
    ini.WriteInteger(section, key, Box(o)->currentIndex());
}

QString CheckIndex(QObject* o, const QString& value) {
    const auto v = Decimal(value);
    if (!v)
        return QStringLiteral("is no whole number");
    const int count = Box(o)->count();
    // -1 is a list with nothing selected.
    if (*v < -1 || *v >= count)
        return QStringLiteral("is no item of the list (0 to %1)").arg(count - 1);
    return {};
}

void CopyItems(QObject* o, TControlState& s) {
    QComboBox* box = Box(o);
    s.ItemIndex = box->currentIndex();
    // Items as they came, not as translated for the screen: the engine
    // knows them by their captions.
    s.Text =
        (box->currentIndex() >= 0 ? ItemSourceText(box, box->currentIndex()) : box->currentText())
            .toStdString();
    for (int i = 0; i < box->count(); ++i)
        s.Items.push_back(ItemSourceText(box, i).toStdString());
}

bool ApplyIndex(QObject* o, const QString& text) {
    const auto v = Decimal(text);
    if (!v)
        return false;
    SelectIndex(o, *v);
    return true;
}

void DumpIndex(QObject*, const TControlState& s, QString& line) {
    line += QStringLiteral(" #%1").arg(s.ItemIndex) + Quoted(s.Text);
}

bool ShowOrEnableView(QObject* o, const QString& text) {
    return ShowOrEnable(static_cast<QWidget*>(o), text);
}

}  // namespace

const TControlAdapter ComboBoxAdapter = {
    .loadDefault =
        [](QObject* o, const QString& hint) {
            QComboBox* box = Box(o);
            // The hint is the item as the form writes it; the item on screen
            // may be its translation.
            QString shown = hint;
            for (const QObject* p = box->parent(); p; p = p->parent())
                if (p->property("kind").toString() == QLatin1String("form")) {
                    const QByteArray form = p->objectName().toUtf8();
                    const QByteArray text = hint.toUtf8();
                    shown = QCoreApplication::translate(form.constData(), text.constData());
                    break;
                }
            int found = -1;
            for (int i = 0; i < box->count(); ++i)
                if (ItemSourceText(box, i).compare(hint, Qt::CaseInsensitive) == 0 ||
                    box->itemText(i).compare(shown, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            SelectIndex(o, found);
            return true;
        },
    .save = SaveIndex,
    .load =
        [](QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
            SelectIndex(o, ini.ReadInteger(section, key, Box(o)->currentIndex()));
        },
    .check = CheckIndex,
    .copy = CopyItems,
    .applyText = ApplyIndex,
    .dump = DumpIndex,
};

// A file without the key gives the list its default index where it has one.
const TControlAdapter ImageComboBoxAdapter = {
    .save = SaveIndex,
    .load =
        [](QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
            const int def = Decimal(HintOf(o)).value_or(Box(o)->currentIndex());
            SelectIndex(o, ini.ReadInteger(section, key, def));
        },
    .check = CheckIndex,
    .copy = CopyItems,
    .applyText = ApplyIndex,
    .dump = DumpIndex,
};

const TControlAdapter ListViewAdapter = {
    .applyText = ShowOrEnableView,
};

const TControlAdapter TreeViewAdapter = {
    .applyText = ShowOrEnableView,
    .applyState = [](QObject* o, bool on) { static_cast<QWidget*>(o)->setEnabled(on); },
};

const TControlAdapter StringGridAdapter = {
    // A toolbar button takes no focus: the editor a click opened is still
    // open, its text not yet the cell's. (The grids hold no index widgets of
    // their own, so a widget on the current cell is its editor.)
    .commitPending =
        [](QObject* o) {
            auto* grid = static_cast<QTableWidget*>(o);
            const QModelIndex index = grid->currentIndex();
            QWidget* editor = index.isValid() ? grid->indexWidget(index) : nullptr;
            if (!editor)
                return;
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        },
    .copy =
        [](QObject* o, TControlState& s) {
            const auto* g = Grid(o);
            const int rows = g->rowCount() + FixedRows(o);
            const int cols = g->columnCount() + FixedCols(o);
            s.Cells.resize(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    s.Cells[static_cast<std::size_t>(r)].push_back(GridCell(o, r, c).toStdString());
        },
    .applyText = ShowOrEnableView,
    .dump =
        [](QObject*, const TControlState& s, QString& line) {
            for (const auto& row : s.Cells) {
                QStringList cells;
                for (const auto& c : row)
                    cells << QString::fromStdString(c);
                line += QLatin1String(" [") + cells.join(QLatin1Char('|')) + QLatin1Char(']');
            }
        },
};
