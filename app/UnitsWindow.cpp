// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UnitsWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDevice>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/CompareDialog.h"
#include "app/MainWindow.h"
#include "app/WindowRecording.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/RecordedSettings.h"
#include "registry/SettingsDifferences.h"
#include "registry/UnitRegistry.h"
#include "session/Controller.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"

namespace {

const QString Caption = QStringLiteral("T3config");

// RoleEvent holds the IMEI in the unit list and the event's uid in the timeline. RoleSettings is
// set on event rows alone, so session and change rows read as false and never count as
// configurations.
enum TRole { RoleEvent = Qt::UserRole, RoleSettings = Qt::UserRole + 1 };

// An invalid time, such as that of a unit without a session, shows as a dash.
QString LocalTime(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       : QStringLiteral("—");
}

// Pairs a code from the registry with its Russian source text. The text is only marked for
// translation here and translated in Word, so a change of language takes effect at the next
// lookup.
struct TWord {
    const char* code;
    const char* text;
};

const TWord Results[] = {
    {t3result::Done, QT_TRANSLATE_NOOP("TformUnits", "выполнено")},
    {t3result::Failed, QT_TRANSLATE_NOOP("TformUnits", "ошибка")},
    {t3result::Cancelled, QT_TRANSLATE_NOOP("TformUnits", "прервано")},
    {t3result::LineLost, QT_TRANSLATE_NOOP("TformUnits", "обрыв связи")},
    {t3result::Open, QT_TRANSLATE_NOOP("TformUnits", "не завершён")},
    {t3result::Incomplete, QT_TRANSLATE_NOOP("TformUnits", "не полностью")},
};

const TWord Kinds[] = {
    {t3event::Read, QT_TRANSLATE_NOOP("TformUnits", "Чтение настроек")},
    {t3event::Write, QT_TRANSLATE_NOOP("TformUnits", "Запись настроек")},
    {t3event::Backup, QT_TRANSLATE_NOOP("TformUnits", "Резервная копия")},
    {t3event::Flash, QT_TRANSLATE_NOOP("TformUnits", "Перепрошивка")},
    {t3event::History, QT_TRANSLATE_NOOP("TformUnits", "Скачивание истории")},
    {t3event::GpsSave, QT_TRANSLATE_NOOP("TformUnits", "Сохранение альманаха")},
    {t3event::GpsLoad, QT_TRANSLATE_NOOP("TformUnits", "Загрузка альманаха")},
};

// Searches the table in order. A code that is not in it is returned as it stands, so a record with
// an unfamiliar code still shows something. The context must stay "TformUnits", the one the tables
// are marked with.
QString Word(const TWord* table, std::size_t n, const QString& code) {
    for (std::size_t i = 0; i < n; ++i)
        if (code == QLatin1String(table[i].code))
            return QCoreApplication::translate("TformUnits", table[i].text);
    return code;
}

QString ResultText(const QString& code) {
    return Word(Results, std::size(Results), code);
}

QString KindText(const QString& code) {
    return Word(Kinds, std::size(Kinds), code);
}

// A missing key or a value that is not an array gives an empty list, so callers need not test for
// the key first.
QStringList Strings(const QJsonValue& v) {
    QStringList out;
    for (const auto& x : v.toArray())
        out << x.toString();
    return out;
}

}  // namespace

TformUnits::TformUnits(TformMain& window, TDialogs& dialogs)
    : QDialog(&window), window_(window), dialogs_(dialogs) {
    setObjectName(QStringLiteral("formUnits"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);

    // Widgets made without a parent get one when their layout or the splitter is placed in the
    // dialog, which then owns them.
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("etFilter"));
    filter_->setClearButtonEnabled(true);
    lbFilter_ = new QLabel;
    lbFilter_->setBuddy(filter_);
    btnRefresh_ = new QPushButton;
    btnRefresh_->setObjectName(QStringLiteral("btnRefresh"));
    auto* top = new QHBoxLayout;
    top->addWidget(lbFilter_);
    top->addWidget(filter_, 1);
    top->addWidget(btnRefresh_);

    units_ = new QTreeWidget;
    units_->setObjectName(QStringLiteral("lvUnits"));
    units_->setRootIsDecorated(false);
    units_->setUniformRowHeights(true);
    units_->setAllColumnsShowFocus(true);
    // The five columns match the header labels and the row built in Refresh. Column 0 must remain
    // the IMEI: SelectUnit and SelectedUnit read it from there.
    units_->setColumnCount(5);
    units_->header()->setStretchLastSection(true);

    timeline_ = new QTreeWidget;
    timeline_->setObjectName(QStringLiteral("tvTimeline"));
    timeline_->setColumnCount(4);
    timeline_->setAllColumnsShowFocus(true);
    // Comparing needs two configurations selected at once.
    timeline_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    timeline_->header()->setStretchLastSection(true);

    btnShow_ = new QPushButton;
    btnShow_->setObjectName(QStringLiteral("btnShow"));
    btnCompare_ = new QPushButton;
    btnCompare_->setObjectName(QStringLiteral("btnCompare"));
    btnCompareUnit_ = new QPushButton;
    btnCompareUnit_->setObjectName(QStringLiteral("btnCompareUnit"));
    btnSave_ = new QPushButton;
    btnSave_->setObjectName(QStringLiteral("btnSaveConfig"));
    btnWrite_ = new QPushButton;
    btnWrite_->setObjectName(QStringLiteral("btnWriteConfig"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnShow_, btnCompare_, btnCompareUnit_, btnSave_, btnWrite_})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(timeline_, 1);
    rightLayout->addLayout(buttons);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->addWidget(units_);
    splitter_->addWidget(right);
    // These factors share out later changes of the window's width; the starting sizes are set by
    // the first Refresh.
    splitter_->setStretchFactor(0, 38);
    splitter_->setStretchFactor(1, 62);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("lbStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter_, 1);
    layout->addWidget(status_);

    refresh_ = new QTimer(this);
    // Starting a running timer restarts it, so a burst of registry changes costs one refresh.
    // Changes at 0, 100 and 200 ms lead to a single Refresh at about 500 ms.
    refresh_->setSingleShot(true);
    refresh_->setInterval(300);
    connect(refresh_, &QTimer::timeout, this, [this] {
        // A hidden window does not query the registry.
        if (isVisible())
            Refresh();
    });
    connect(&window_.Recording(), &TWindowRecording::RegistryChanged, refresh_,
            qOverload<>(&QTimer::start));
    connect(&window_.Recording(), &TWindowRecording::SettingsRecorded, this,
            &TformUnits::OnSettingsRecorded);
    connect(filter_, &QLineEdit::textChanged, this, &TformUnits::ApplyFilter);
    connect(btnRefresh_, &QPushButton::clicked, this, &TformUnits::Refresh);
    // Selecting a unit loads its timeline. Refresh blocks this signal while it rebuilds the list
    // and calls LoadTimeline itself.
    connect(units_, &QTreeWidget::itemSelectionChanged, this, &TformUnits::LoadTimeline);
    connect(timeline_, &QTreeWidget::itemSelectionChanged, this, &TformUnits::UpdateButtons);
    // The item and column are dropped, since ShowConfiguration works from the selection. A row
    // without settings therefore opens nothing.
    connect(timeline_, &QTreeWidget::itemActivated, this, [this] { ShowConfiguration(); });
    connect(btnShow_, &QPushButton::clicked, this, &TformUnits::ShowConfiguration);
    connect(btnCompare_, &QPushButton::clicked, this, &TformUnits::CompareConfigurations);
    connect(btnCompareUnit_, &QPushButton::clicked, this, &TformUnits::CompareWithUnit);
    connect(btnSave_, &QPushButton::clicked, this, &TformUnits::SaveConfiguration);
    connect(btnWrite_, &QPushButton::clicked, this, &TformUnits::WriteConfiguration);
    connect(&window_, &TformMain::SessionStarted, this, &TformUnits::UpdateButtons);
    connect(&window_, &TformMain::SessionEnded, this, [this] {
        // The awaited write or read-back cannot arrive after the session has ended. Left set,
        // await_ would keep the write and compare buttons disabled and let a read of the next
        // session pass for the check.
        await_ = TAwait::Nothing;
        UpdateButtons();
    });

    // Sets the texts without touching the registry: there are no rows and no open registry yet, so
    // RetranslateUi skips its Refresh.
    RetranslateUi();
    resize(1200, 620);
    UpdateButtons();
}

TformUnits::~TformUnits() = default;

void TformUnits::RetranslateUi() {
    setWindowTitle(tr("Блоки"));
    lbFilter_->setText(tr("&Фильтр:"));
    filter_->setPlaceholderText(tr("IMEI, номер объекта, версия или результат"));
    btnRefresh_->setText(tr("Обновить"));
    units_->setHeaderLabels(
        {tr("IMEI"), tr("Объект"), tr("Версия"), tr("Последний сеанс"), tr("Результат")});
    timeline_->setHeaderLabels({tr("Время"), tr("Событие"), tr("Результат"), tr("Подробности")});
    btnShow_->setText(tr("Показать"));
    btnShow_->setToolTip(tr("Показать записанную конфигурацию"));
    btnCompare_->setText(tr("Сравнить"));
    btnCompare_->setToolTip(tr("Сравнить две выбранные конфигурации (Ctrl+щелчок)"));
    btnCompareUnit_->setText(tr("Сравнить с блоком"));
    btnCompareUnit_->setToolTip(tr("Прочитать подключённый блок и сравнить с конфигурацией"));
    btnSave_->setText(tr("Сохранить как…"));
    btnSave_->setToolTip(tr("Сохранить конфигурацию как файл настроек"));
    btnWrite_->setText(tr("Записать в блок"));
    btnWrite_->setToolTip(tr("Записать конфигурацию в подключённый блок и прочитать её обратно"));
    // The rows contain translated words, so a new language means building them again.
    if (!rows_.empty() || registry_)
        Refresh();
}

void TformUnits::changeEvent(QEvent* event) {
    // The event can arrive while the constructor is still at work; without filter_ there are no
    // widgets to retitle.
    if (event->type() == QEvent::LanguageChange && filter_)
        RetranslateUi();
    QDialog::changeEvent(event);
}

// Makes registry_ usable, reusing a connection that is still open. On false the status line tells
// why, and registry_ must not be used by the caller.
bool TformUnits::OpenRegistry() {
    const TWindowRecording& recording = window_.Recording();
    if (!recording.Enabled()) {
        status_->setText(tr("Реестр блоков не используется ([Registry] Url=none)"));
        return false;
    }
    if (registry_ && registry_->IsOpen())
        return true;
    registry_ = std::make_unique<TUnitRegistry>();
    TRegistryError error;
    if (!registry_->Open(recording.Location(), TRegistryOptions{}, error)) {
        status_->setText(tr("Реестр блоков недоступен: %1").arg(error.text));
        // Dropped, so that the next call starts with a fresh object.
        registry_.reset();
        return false;
    }
    return true;
}

// Rebuilds the unit list from the registry, then restores filter and selection and reloads the
// timeline. If the registry cannot be opened the window is emptied; if just the query fails, the
// old rows stay on screen under the error text.
void TformUnits::Refresh() {
    // Read before the list is cleared, since the selection goes with the old items.
    const QString chosen = SelectedUnit();
    if (!OpenRegistry()) {
        units_->clear();
        timeline_->clear();
        rows_.clear();
        UpdateButtons();
        return;
    }
    TRegistryError error;
    std::vector<TUnitRow> rows;
    if (!registry_->Units(rows, error)) {
        status_->setText(tr("Реестр блоков недоступен: %1").arg(error.text));
        // A connection whose query failed is given up; the next use opens a new one.
        registry_.reset();
        return;
    }
    rows_ = std::move(rows);
    // Painting is held back until the rows and the column widths are in place. A return added
    // before it is switched on again would leave the list frozen.
    units_->setUpdatesEnabled(false);
    {
        // Clearing the list would otherwise report a changed selection and load a timeline for
        // nothing.
        const QSignalBlocker block(units_);
        units_->clear();
        // The new items all start visible, which is what lets ApplyFilter return early when the
        // filter is empty.
        filtered_ = false;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows_.size()));
    for (const TUnitRow& u : rows_) {
        QString result = ResultText(u.lastResult);
        // Example: a result shown as "выполнено" with 3 problems reads "выполнено, ошибок: 3".
        if (u.lastProblems > 0)
            result = tr("%1, ошибок: %2").arg(result).arg(u.lastProblems);
        auto* item = new QTreeWidgetItem(
            QStringList{u.imei, u.objectNumber, u.version, LocalTime(u.lastSession), result});
        item->setData(0, RoleEvent, u.imei);
        items << item;
    }
    // Adding the finished rows in one call spares the view an update for each of them.
    units_->addTopLevelItems(items);
    // The list shows its columns whole; the timeline takes the rest. Widths
    // come from the widest text of a column among the first rows and its
    // title: measuring ten thousand rows would take longer than reading them.
    const QFontMetrics fm(units_->font());
    // Starts from what the list needs besides its columns: the frame on both sides and the
    // vertical scroll bar.
    int width = 2 * units_->frameWidth() + units_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < units_->columnCount(); ++c) {
        int w = units_->header()->fontMetrics().horizontalAdvance(units_->headerItem()->text(c));
        for (int i = 0; i < std::min<int>(200, static_cast<int>(items.size())); ++i)
            w = std::max(w, fm.horizontalAdvance(items[i]->text(c)));
        // Three average characters of padding beyond the widest text measured.
        w += 3 * fm.averageCharWidth();
        units_->setColumnWidth(c, w);
        width += w;
    }
    units_->setUpdatesEnabled(true);
    // Done once, so that later refreshes leave the splitter where the user has put it.
    if (!sized_) {
        // At first the list gets what its columns need, the timeline the rest.
        sized_ = true;
        // A splitter of 100 pixels or less is taken as not laid out yet, and three times the
        // list's width stands in for it. With columns of 500 that makes 1500, split into 500 and
        // 1000. With a real width of 1200 and columns of 700 the list is held to half, 600.
        const int total = splitter_->width() > 100 ? splitter_->width() : width * 3;
        const int list = std::min(width, total / 2);
        splitter_->setSizes({list, total - list});
    }
    status_->setText(
        tr("%1 — блоков: %2").arg(window_.Recording().Location().Describe()).arg(rows_.size()));
    // The items are new, so a filter that is still typed in has to hide rows again.
    ApplyFilter();
    // The unit chosen before, else the one on the line, else the latest.
    QString unit = chosen;
    if (unit.isEmpty() && window_.Connected() && window_.Controller())
        unit = QString::fromStdString(window_.Controller()->Imei);
    if (unit.isEmpty() && !rows_.empty())
        unit = rows_.front().imei;
    {
        // Selecting here must not load the timeline, because the call below does so in any case,
        // including when no unit was found to select.
        const QSignalBlocker blockSelection(units_);
        SelectUnit(unit);
    }
    LoadTimeline();
}

// Hides the rows in which no column contains the text, ignoring case. It searches what is
// displayed, so translated result words and local times match too. Hidden rows remain in the list
// and may stay selected.
void TformUnits::ApplyFilter() {
    const QString text = filter_->text().trimmed();
    // A new list shows every row already.
    if (text.isEmpty() && !filtered_)
        return;
    // Remembers that rows may be hidden. When the text is emptied after that, one more pass is
    // needed to show them again.
    filtered_ = !text.isEmpty();
    for (int i = 0; i < units_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = units_->topLevelItem(i);
        bool match = text.isEmpty();
        for (int c = 0; c < units_->columnCount() && !match; ++c)
            match = item->text(c).contains(text, Qt::CaseInsensitive);
        item->setHidden(!match);
    }
}

// Selects the first row with this IMEI. An empty or unknown one leaves the selection as it is.
void TformUnits::SelectUnit(const QString& imei) {
    if (imei.isEmpty())
        return;
    for (int i = 0; i < units_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = units_->topLevelItem(i);
        if (item->text(0) == imei) {
            units_->setCurrentItem(item);
            return;
        }
    }
}

QString TformUnits::SelectedUnit() const {
    const QList<QTreeWidgetItem*> items = units_->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

// Fills the tree with sessions at the top, their events below and the changed settings below
// those. The old content goes first, so a failure leaves an empty timeline and not that of another
// unit.
void TformUnits::LoadTimeline() {
    const QString imei = SelectedUnit();
    timeline_->clear();
    if (imei.isEmpty() || !OpenRegistry()) {
        UpdateButtons();
        return;
    }
    TUnitTimeline t;
    TRegistryError error;
    if (!registry_->Timeline(imei, t, error)) {
        // A failure without a text leaves the status line as it was.
        if (!error.text.isEmpty())
            status_->setText(tr("Реестр блоков недоступен: %1").arg(error.text));
        UpdateButtons();
        return;
    }
    // Ends up as the last event with settings, in the order in which the registry returns them.
    QTreeWidgetItem* last = nullptr;
    for (const TTimelineSession& s : t.sessions) {
        // Any link other than "gsm" is shown as a cable.
        const QString link =
            s.start.link == QLatin1String("gsm") ? tr("GSM %1").arg(s.start.phone) : tr("кабель");
        auto* session = new QTreeWidgetItem(timeline_);
        session->setText(0, LocalTime(s.start.started));
        session->setText(1, tr("Сеанс: %1, %2").arg(link, s.start.port));
        session->setText(2, ResultText(s.result));
        // The second entry joins login and host: "user" and "pc1" give "user@pc1", and an empty
        // host leaves "user" without the sign.
        QStringList details{
            s.start.program,
            s.start.login + (s.start.host.isEmpty() ? QString() : QLatin1Char('@') + s.start.host)};
        if (!s.start.version.isEmpty())
            details << s.start.version;
        if (!s.reason.isEmpty())
            details << s.reason;
        // The same details twice: on one line in the column, and one per line in the tooltip,
        // where a long list remains readable.
        session->setText(3, details.join(QStringLiteral("; ")));
        session->setToolTip(3, details.join(QLatin1Char('\n')));
        QFont bold = session->font(0);
        bold.setBold(true);
        for (int c = 0; c < 4; ++c)
            session->setFont(c, bold);
        for (const TTimelineEvent& e : s.events) {
            auto* item = new QTreeWidgetItem(session);
            item->setText(0, LocalTime(e.at));
            item->setText(1, KindText(e.kind));
            item->setText(2, ResultText(e.result));
            // SelectedConfigurations uses this uid to fetch the configuration, and the flag set
            // next to it to tell which rows have one. Both must stay in column 0.
            item->setData(0, RoleEvent, e.uid);
            item->setData(0, RoleSettings, e.hasSettings);
            // The detail's keys depend on the kind of event. A missing key reads as an empty
            // string, 0 or false, so no test for its presence is needed.
            const QJsonObject& d = e.detail;
            QStringList parts;
            if (e.kind == QLatin1String(t3event::Flash)) {
                parts << d.value(QStringLiteral("image")).toString()
                      << tr("блоков %1 из %2")
                             .arg(d.value(QStringLiteral("written")).toInt())
                             .arg(d.value(QStringLiteral("blocks")).toInt());
                if (d.value(QStringLiteral("resumed")).toBool())
                    parts << tr("продолжено с %1")
                                 .arg(d.value(QStringLiteral("resumedAt")).toString());
                // The first 16 characters are enough to tell images apart by eye.
                parts << QStringLiteral("SHA-256 ") +
                             d.value(QStringLiteral("identity")).toString().left(16);
            } else if (e.kind == QLatin1String(t3event::History)) {
                parts << tr("записей: %1").arg(d.value(QStringLiteral("records")).toInt());
            } else {
                // The remaining kinds share this form: the pages covered, those that failed and,
                // for a write, whether it was verified by reading.
                const QStringList pages = Strings(d.value(QStringLiteral("pages")));
                if (!pages.isEmpty())
                    parts << pages.join(QStringLiteral(", "));
                const QStringList failed = Strings(d.value(QStringLiteral("failed")));
                if (!failed.isEmpty())
                    parts << tr("не выполнено: %1").arg(failed.join(QStringLiteral(", ")));
                if (e.kind == QLatin1String(t3event::Write))
                    parts << (d.value(QStringLiteral("verified")).toBool() ? tr("проверено чтением")
                                                                           : tr("без проверки"));
            }
            const QString file = d.value(QStringLiteral("file")).toString();
            if (!file.isEmpty())
                parts << file;
            // The first configuration is tested before the empty change list; the other way round,
            // a unit's first record without changes would be labelled as unchanged.
            if (e.hasSettings)
                parts << (e.firstConfiguration ? tr("первая запись блока")
                          : e.changes.empty()  ? tr("без изменений")
                                               : tr("изменено: %1").arg(e.changes.size()));
            item->setText(3, parts.join(QStringLiteral("; ")));
            item->setToolTip(3, parts.join(QLatin1Char('\n')));
            // Change rows carry no uid and no settings flag, so selecting one does not count as
            // selecting a configuration.
            for (const auto& c : e.changes) {
                auto* change = new QTreeWidgetItem(item);
                change->setText(1, c.section + QLatin1Char('.') + c.key);
                change->setText(3, tr("«%1» → «%2»").arg(c.before, c.after));
            }
            if (e.hasSettings)
                last = item;
        }
    }
    timeline_->expandAll();
    // Column 3 is left out, as it stretches to take the remaining width.
    for (int c = 0; c < 3; ++c)
        timeline_->resizeColumnToContents(c);
    // The unit's latest configuration is the one most often wanted.
    if (last)
        timeline_->setCurrentItem(last);
    // With no sessions the index is -1, for which topLevelItem returns null.
    if (QTreeWidgetItem* bottom = timeline_->topLevelItem(timeline_->topLevelItemCount() - 1))
        timeline_->scrollToItem(bottom);
    // Also needed when no row became current, since no selection signal may have come then.
    UpdateButtons();
}

// Fetches the configurations behind the selected rows, oldest first. Rows without settings and
// records that cannot be read are left out, so the result can be shorter than the selection;
// callers check its size before using it.
std::vector<TRecordedConfiguration> TformUnits::SelectedConfigurations() {
    std::vector<TRecordedConfiguration> out;
    if (!OpenRegistry())
        return out;
    for (QTreeWidgetItem* item : timeline_->selectedItems()) {
        if (!item->data(0, RoleSettings).toBool())
            continue;
        TRecordedConfiguration c;
        TRegistryError error;
        if (registry_->Configuration(item->data(0, RoleEvent).toString(), c, error))
            out.push_back(std::move(c));
    }
    // Makes the outcome independent of the order in which the rows were clicked: element 0 is the
    // older one, as CompareConfigurations expects.
    std::sort(out.begin(), out.end(),
              [](const TRecordedConfiguration& a, const TRecordedConfiguration& b) {
                  return a.at < b.at;
              });
    return out;
}

// Counts the flags on the selected rows without asking the registry, so it is cheap enough for
// each selection change. A session row selected along with one configuration does not alter the
// count of 1.
void TformUnits::UpdateButtons() {
    int configurations = 0;
    for (QTreeWidgetItem* item : timeline_->selectedItems())
        configurations += item->data(0, RoleSettings).toBool() ? 1 : 0;
    // While a write or its read-back is awaited, neither another write nor a comparison with the
    // unit may start on the line.
    const bool busy = await_ != TAwait::Nothing;
    btnShow_->setEnabled(configurations == 1);
    btnSave_->setEnabled(configurations == 1);
    btnCompare_->setEnabled(configurations == 2);
    btnCompareUnit_->setEnabled(configurations == 1 && window_.Connected() && !busy);
    btnWrite_->setEnabled(configurations == 1 && window_.Connected() && !busy);
}

QString TformUnits::UnknownSecretsText(const TRecordedConfiguration& c) {
    return tr("Пароли GPRS этой записи неизвестны: она сделана с другим ключом реестра (%1).")
        .arg(c.unknownSecrets.join(QStringLiteral(", ")));
}

void TformUnits::ShowConfiguration() {
    const auto configs = SelectedConfigurations();
    if (configs.size() != 1)
        return;
    // Refers into configs, which has to stay alive as long as c is used.
    const TRecordedConfiguration& c = configs.front();
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgShowConfiguration"));
    dlg.setWindowTitle(tr("Конфигурация блока %1 от %2").arg(c.imei, LocalTime(c.at)));
    auto* text = new QPlainTextEdit(SettingsForDisplay(c.settings));
    text->setObjectName(QStringLiteral("memoConfiguration"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = new QPushButton(tr("Закрыть"));
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    QString noteText = c.complete ? tr("Пароли GPRS скрыты.")
                                  : tr("Запись неполная: не все параметры прочитаны или "
                                       "записаны. Пароли GPRS скрыты.");
    // Names the passwords this record could not decode, both in the note and as extra lines at the
    // end of the text, so that their absence is not taken for an empty value.
    if (!c.unknownSecrets.isEmpty()) {
        noteText += QLatin1Char('\n') + UnknownSecretsText(c);
        for (const QString& name : c.unknownSecrets)
            text->appendPlainText(tr("%1: неизвестен").arg(name));
    }
    auto* note = new QLabel(noteText);
    note->setObjectName(QStringLiteral("lbConfigurationNote"));
    layout->addWidget(note);
    layout->addWidget(text, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    dlg.resize(520, 600);
    // Run through dialogs_ and not directly, so that an implementation such as TUnattendedDialogs
    // can decline it.
    dialogs_.Exec(dlg);
}

// Each difference's before value goes under the left title and its after value under the right
// one, so callers must pass the titles in the order of their DiffSettings arguments.
void TformUnits::ShowDifferences(const QString& caption, const QString& left, const QString& right,
                                 const std::vector<TSettingsDifference>& differences) {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgCompare"));
    dlg.setWindowTitle(caption);
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("lvDifferences"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("Параметр"), left, right});
    for (const auto& d : differences)
        new QTreeWidgetItem(list,
                            QStringList{d.section + QLatin1Char('.') + d.key, d.before, d.after});
    for (int c = 0; c < 3; ++c)
        list->resizeColumnToContents(c);
    // With no differences the table stays empty and the note says so.
    auto* note = new QLabel(differences.empty()
                                ? tr("Различий нет.")
                                : tr("Различий: %1. Пароли GPRS скрыты.").arg(differences.size()));
    note->setObjectName(QStringLiteral("lbDifferences"));
    auto* close = new QPushButton(tr("Закрыть"));
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(note);
    layout->addWidget(list, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    dlg.resize(700, 450);
    dialogs_.Exec(dlg);
}

void TformUnits::CompareConfigurations() {
    const auto configs = SelectedConfigurations();
    // Selected records that could not be read are missing here too, so two marked rows may still
    // end in this message.
    if (configs.size() != 2) {
        dialogs_.Message(this, tr("Выберите две записанные конфигурации (Ctrl+щелчок)."), Caption);
        return;
    }
    const QString older = LocalTime(configs[0].at);
    const QString newer = LocalTime(configs[1].at);
    // The older record is the first argument, hence the left column. The pages' state keys are
    // left out of the comparison along with the unknown passwords of both records.
    ShowDifferences(tr("Конфигурации от %1 и %2").arg(older, newer), older, newer,
                    // A password one of them does not know is not compared.
                    DiffSettings(configs[0].settings, configs[1].settings,
                                 PagesStateKeys(window_.Pages()) + configs[0].unknownSecrets +
                                     configs[1].unknownSecrets));
}

TdlgCompare& TformUnits::CompareDialog() {
    // The window's own compare dialog when it has one: one table at a time
    // on the session.
    if (TdlgCompare* dlg = window_.CompareDialog())
        return *dlg;
    // Made at the first need and kept for later comparisons.
    if (!compare_)
        compare_ = new TdlgCompare(window_);
    return *compare_;
}

void TformUnits::CompareWithUnit() {
    const auto configs = SelectedConfigurations();
    // Checked again although the button is disabled in these cases.
    if (configs.size() != 1 || !window_.Connected() || !window_.Controller())
        return;
    const TRecordedConfiguration& c = configs.front();
    QString error;
    std::unique_ptr<TIniFile> ini = SettingsFromBytes(c.settings, &error);
    if (!ini) {
        dialogs_.Error(this, tr("Не удалось прочитать конфигурацию: %1").arg(error), Caption);
        return;
    }
    // The compare window of "Сравнить с файлом…", the record as its file:
    // one rule for what differs, and "Записать отличия" from a record too.
    TCompareSource source;
    source.recorded = true;
    source.name = tr("конфигурация блока %1 от %2").arg(c.imei, LocalTime(c.at));
    const QString onLine = QString::fromStdString(window_.Controller()->Imei);
    // Comparing with the record of another unit is allowed, but the title then names the unit on
    // the line. An empty IMEI on the line adds nothing.
    if (!onLine.isEmpty() && onLine != c.imei)
        source.name += tr(" (подключён блок %1)").arg(onLine);
    source.unknown = c.unknownSecrets;
    source.readFirst = true;
    TdlgCompare& dlg = CompareDialog();
    // The dialog may be the main window's own and already at work; a new source must not replace
    // the one in use, so it is just brought to the front.
    if (dlg.Running()) {
        dialogs_.Message(this, tr("Окно сравнения занято чтением или записью."), Caption);
        dlg.raise();
        return;
    }
    // The parsed settings are handed over to the dialog; ini is empty afterwards.
    dlg.CompareWith(source, std::move(ini));
}

void TformUnits::SaveConfiguration() {
    const auto configs = SelectedConfigurations();
    if (configs.size() != 1)
        return;
    const TRecordedConfiguration& c = configs.front();
    // The suggested name joins IMEI and local time: a record of 31 January 2026, 15:45:00 ends in
    // "_20260131-154500.ini".
    const QString suggested = window_.LastFolder(QStringLiteral("Settings")) + QLatin1Char('/') +
                              c.imei + QLatin1Char('_') +
                              c.at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                              QStringLiteral(".ini");
    const QString path = dialogs_.SaveFileName(this, tr("Сохранить конфигурацию"), suggested,
                                               tr("Файл настроек (*.ini)"), QStringLiteral("ini"));
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a path is chosen, even if the saving then fails.
    window_.RememberFolder(QStringLiteral("Settings"), path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any
    // step leaves an existing file as it was. The permissions are narrowed before the first byte
    // is written.
    QSaveFile file(path);
    // A settings file holds the GPRS passwords: its owner's alone.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    file.write(c.settings) == c.settings.size() && file.commit();
    if (!ok)
        dialogs_.Error(
            this, tr("Не удалось сохранить файл настроек %1: %2").arg(path, file.errorString()),
            Caption);
    else if (!c.unknownSecrets.isEmpty())
        dialogs_.Message(
            this,
            UnknownSecretsText(c) + QLatin1Char('\n') + tr("В файл %1 они не записаны.").arg(path),
            Caption);
}

// Writes one recorded configuration to the connected unit and starts the check that follows. The
// refusals and the question come before LoadPages, so until then neither the pages nor the unit
// are changed. OnSettingsRecorded carries on once the write is recorded.
void TformUnits::WriteConfiguration() {
    const auto configs = SelectedConfigurations();
    if (configs.size() != 1 || !window_.Connected() || !window_.Controller())
        return;
    const TRecordedConfiguration& c = configs.front();
    const QString onLine = QString::fromStdString(window_.Controller()->Imei);
    QString question = tr("Записать в блок конфигурацию от %1?").arg(LocalTime(c.at));
    // A record from another unit replaces the plain question with one that names both units. When
    // the connected unit's IMEI is unknown, the plain question stands.
    if (!onLine.isEmpty() && onLine != c.imei)
        question = tr("Конфигурация записана для блока %1, а подключён блок %2. Записать её в "
                      "подключённый блок?")
                       .arg(c.imei, onLine);
    if (!c.complete)
        question += QLatin1Char('\n') + tr("Запись неполная: не все её параметры были прочитаны "
                                           "или записаны.");
    // Without the passwords the GPRS page would go out with whatever it
    // holds now: the record is not written back at all.
    if (!c.unknownSecrets.isEmpty()) {
        dialogs_.Error(
            this,
            UnknownSecretsText(c) + QLatin1Char('\n') + tr("Конфигурация не записана в блок."),
            Caption);
        return;
    }
    if (dialogs_.Question(this, question, Caption, TDialogs::Yes | TDialogs::No) != TDialogs::Yes)
        return;
    QString error;
    const std::unique_ptr<TIniFile> ini = SettingsFromBytes(c.settings, &error);
    if (!ini) {
        dialogs_.Error(this, tr("Не удалось прочитать конфигурацию: %1").arg(error), Caption);
        return;
    }
    // The checks of a settings file come first: nothing is loaded, nothing
    // sent, while a value would not go in as it stands.
    QStringList problems;
    // Goes through all pages before reporting, so that the user sees the refused values together
    // and not one per attempt.
    for (TformIncl* page : window_.Pages())
        for (const TValueProblem& p : page->CheckIni(*ini))
            problems << QStringLiteral("[%1] %2=%3: %4").arg(p.section, p.key, p.value, p.reason);
    if (!problems.isEmpty()) {
        dialogs_.Error(this,
                       tr("Конфигурация не записана, в ней есть значения, которые страницы не "
                          "принимают:\n%1")
                           .arg(problems.join(QLatin1Char('\n'))),
                       Caption);
        return;
    }
    // WriteAll takes no configuration, so the values go out by way of the window's pages. This
    // replaces what the pages showed before.
    LoadPages(window_.Pages(), *ini);
    // The pages whose sections the later check covers, picked by object name.
    std::vector<TformIncl*> writable;
    for (TformIncl* page : window_.Pages())
        if (page->objectName() == QLatin1String(t3target::PageCommon) ||
            page->objectName() == QLatin1String(t3target::PageGprs) ||
            page->objectName() == QLatin1String(t3target::PageEvents) ||
            page->objectName() == QLatin1String(t3target::PagePhones))
            writable.push_back(page);
    // The section names are taken from what these pages themselves produce. OnSettingsRecorded
    // uses them to ignore differences in sections that the write does not send.
    writtenSections_ = SettingsSections(PagesSettingsBytes(writable));
    // A copy, because configs is gone by the time the unit has been read back.
    awaited_ = c;
    // Set before WriteAll, so that the record of the write finds the window waiting for it.
    await_ = TAwait::Write;
    UpdateButtons();
    window_.WriteAll();
}

// Drives the check of a write in two steps: Write waits for the write's record and asks for a
// read, ReadBack compares that read with the record sent. In the state Nothing, records from
// ordinary work are ignored.
void TformUnits::OnSettingsRecorded(const QString& kind, const QByteArray& settings,
                                    bool complete) {
    const bool read = kind == QLatin1String(t3event::Read);
    switch (await_) {
        case TAwait::Nothing:
            return;
        case TAwait::Write:
            // A read recorded before the write says nothing about the write, so the waiting goes
            // on.
            if (read)
                return;
            // The write is in; what the unit holds now is read back.
            await_ = TAwait::ReadBack;
            window_.ReadAll();
            return;
        case TAwait::ReadBack: {
            if (!read)
                return;
            // Cleared before any box opens: a box runs an event loop, and a further record
            // arriving meanwhile must not start the comparison again.
            await_ = TAwait::Nothing;
            UpdateButtons();
            // Over what the write sent: the sections of the pages it writes.
            std::vector<TSettingsDifference> wrong;
            // The unit's values are the first argument and so the before side, matching the column
            // titles "Блок" and "Записано" below. Unknown passwords are left out, as there is
            // nothing to compare them with.
            for (const auto& d :
                 DiffSettings(settings, awaited_.settings,
                              PagesStateKeys(window_.Pages()) + awaited_.unknownSecrets))
                if (writtenSections_.contains(d.section, Qt::CaseInsensitive))
                    wrong.push_back(d);
            // Success needs both: no difference found and a complete read. After a partial read
            // the absence of differences proves too little, so the success message is withheld.
            if (wrong.empty() && complete) {
                dialogs_.Message(this,
                                 tr("Конфигурация от %1 записана в блок и прочитана обратно без "
                                    "различий.")
                                     .arg(LocalTime(awaited_.at)),
                                 Caption);
                return;
            }
            ShowDifferences(tr("Проверка записи: блок читается иначе"), tr("Блок"), tr("Записано"),
                            wrong);
            return;
        }
    }
}
