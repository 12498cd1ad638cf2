// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The session's page sequences against the real pages: every read and
// write of the Common, GPRS, Flags, Engineering phones and GPS pages runs
// against the in-process stand-in, and everything it posts is applied to
// the control it names on the real page, while everything it reads comes
// from the real pages as the window copies them. A name that no page has,
// or a control of a kind that does not take what was posted, fails.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRadioButton>
#include <QTableWidget>
#include <set>

#include "PagesTestKit.h"
#include "pages/Shape.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/Targets.h"
#include "sim/GpsPassThrough.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/support/PageTestHost.h"
#include "tests/support/SessionRig.h"

namespace {

// The pages these tests judge. Apply() drops elements posted to a page outside this set, and Run()
// ignores values missing from one, so a sequence that also touches formEvents is checked only for
// its part on these five.
const std::set<std::string> OurPages = {"formCommon", "formGPRS", "formFlags", "formPhones",
                                        "formGPS"};

// Accepts "-1", "0" and "true" or "false" in any letter case. "1" and the empty text are not in
// the list, so a box that is sent "1" is reported as a problem.
bool IsBooleanText(const QString& v) {
    return v == QLatin1String("-1") || v == QLatin1String("0") ||
           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// The window's side with the real pages: applies each element as the
// window's drain does and notes every element that names no control of a
// page, or one of a kind that does not take it.
class TRealPagesWindow : public THeadlessWindow {
  public:
    // Keeps references only: the queue and the pages must outlive this window.
    TRealPagesWindow(TOutArray& queue, TPageSetFixture& pages) : queue_(queue), pages_(pages) {}

    // Applies the queued elements in the order they were posted, on the calling thread, until
    // Take() has nothing more to give. The overrides below drain first, so a page rule or a fresh
    // copy of the values sees everything the sequence posted before it.
    void Drain() {
        while (auto e = queue_.Take())
            Apply(*e);
    }
    // Runs over every page the fixture holds, not just OurPages, because the setup belongs to the
    // whole window.
    void SetupPages(const TController& c) override {
        Drain();
        for (TformIncl* p : pages_.pages)
            p->SetupForUnit(c);
    }
    void RunModeRule() override { Step("formEvents", "ModeRule()"); }
    void RunPhonesRule() override { Step("formPhones", "EnablingRule()"); }
    void ShowWarning(const std::string& text, const std::string&) override {
        Drain();
        warnings.push_back(text);
    }
    // Replaces the values a running sequence reads. Without the drain first, the copy would still
    // hold the controls' state from before the elements this sequence has just posted.
    void RefreshValues(TPageSnapshot& values) override {
        Drain();
        values = Copy();
    }

    // Every control of every page, as the window copies them before a command.
    TPageSnapshot Copy() const {
        TPageSnapshot s;
        // Takes in the pages outside OurPages too, so a sequence that reads a control of the
        // events page finds it here. The key is the page's object name with the control's object
        // name, the same pair that posted elements use to name their target.
        for (TformIncl* p : pages_.pages)
            for (QObject* c : OwnedControls(p))
                s.Set(p->objectName().toStdString(), c->objectName().toStdString(),
                      CopyControlState(c));
        return s;
    }

    // One line for each element that could not be applied: its kind, target and value, then the
    // reason. Tests compare this with an empty vector, so a failure prints every entry.
    std::vector<std::string> problems;
    std::set<std::string> posted;  // "form.control" of our pages that took an element
    std::vector<std::string> warnings;

  private:
    // Calls a page's rule by name through Qt's meta-object, so this class needs no header of the
    // page. The signature has to be in Qt's normalized form, without spaces, and the method must
    // be a slot, a signal or invokable; otherwise the index is -1 and the call is skipped.
    void Step(const char* page, const char* signature) {
        Drain();
        TformIncl* p = pages_.host.Page(QString::fromLatin1(page));
        const int index = p ? p->metaObject()->indexOfMethod(signature) : -1;
        // The direct connection runs the rule before invoke() returns, so the sequence goes on
        // with the controls already in their new state.
        if (index >= 0)
            p->metaObject()->method(index).invoke(p, Qt::DirectConnection);
    }

    // Finds the page, then the control on it. Each failure notes one problem and returns null, and
    // Apply() then stops, so an element is never reported twice for the same cause.
    QObject* Resolve(const TOutTarget& t, const std::string& what) {
        TformIncl* page = pages_.host.Page(QString::fromStdString(t.Form));
        if (!page) {
            problems.push_back(what + ": no page " + t.Form);
            return nullptr;
        }
        // An empty control name addresses the page itself, as in the "Show" element that brings a
        // page to the front.
        if (t.Control.empty())
            return page;
        QObject* o = page->findChild<QObject*>(QString::fromStdString(t.Control));
        if (!o)
            problems.push_back(what + ": no such control");
        return o;
    }

    // Works in two steps: the first switch gets the target and value out of the element, the
    // second applies them according to the control's kind. The element's Kind decides which class
    // it is cast to, so a new kind must be paired here with its own class, or the cast reads the
    // wrong type.
    void Apply(const TOutElement& e) {
        const TOutTarget* target = nullptr;
        std::string value;
        switch (e.Kind) {
            case okControl:
            case okColor:
                target = &static_cast<const TControlOut&>(e).Target;
                value = static_cast<const TControlOut&>(e).Value;
                break;
            case okStringGrid:
                target = &static_cast<const TOutStringGrid&>(e).Target;
                value = static_cast<const TOutStringGrid&>(e).Value;
                break;
            // These kinds leave the value empty. They get a target only so that one aimed at a
            // page in OurPages reaches the second switch, where the default branch refuses it.
            case okComp:
            case okFullList:
            case okClearList:
                target = e.Kind == okComp       ? &static_cast<const TCompOut&>(e).Target
                         : e.Kind == okFullList ? &static_cast<const TFullListOut&>(e).Target
                                                : &static_cast<const TClearListOut&>(e).Target;
                break;
            default:
                return;  // memo, messages, status panels: the main window's
        }
        if (!OurPages.count(target->Form))
            return;
        const std::string what = "kind " + std::to_string(e.Kind) + " " + target->Form + "." +
                                 target->Control + "=" + value;
        QObject* o = Resolve(*target, what);
        if (!o)
            return;
        const QString text = QString::fromStdString(value);
        const TControlKind kind = KindOf(o);
        std::string refused;
        switch (e.Kind) {
            case okControl:
                // Refusal() judges whether the kind of control fits the text, and only then is the
                // text applied. The control can still reject it, for example an edit, for which
                // Refusal() accepts any text; that is noted as a failed conversion.
                refused = Refusal(o, kind, text);
                if (refused.empty() && !ApplyControlText(o, text))
                    refused = "the value did not convert";
                break;
            case okColor:
                // Colour marks belong to the labels beside the fields, so a colour posted to the
                // field itself counts as a problem even if the colour name is good.
                if (kind != TControlKind::Label)
                    refused = "a mark goes to a label";
                else if (!ApplyControlColor(o, text))
                    refused = "no such colour";
                break;
            // Cells are numbered with one column more than the table widget has: for a widget with
            // one column, columns 0 and 1 pass and 2 is refused. Rows are checked against
            // GridRowCount(), not the widget's rowCount(), to match the numbering SetGridCell()
            // takes.
            case okStringGrid: {
                const auto& g = static_cast<const TOutStringGrid&>(e);
                auto* grid = qobject_cast<QTableWidget*>(o);
                if (kind != TControlKind::StringGrid || !grid)
                    refused = "a cell goes to a grid";
                else if (g.Row < 0 || g.Row >= GridRowCount(grid) || g.Column < 0 ||
                         g.Column >= grid->columnCount() + 1)
                    refused = "no such cell";
                else
                    SetGridCell(grid, g.Row, g.Column, text);
                break;
            }
            default:
                refused = "a page control takes no list or component element";
        }
        // Only an accepted element counts as reached. For an element that names the page itself
        // the key ends in the dot, as in "formGPS.".
        if (!refused.empty())
            problems.push_back(what + ": " + KindName(kind) + ", " + refused);
        else
            posted.insert(target->Form + "." + target->Control);
    }

    // Why a control of this kind does not take the text; empty when it does.
    static std::string Refusal(QObject* o, TControlKind kind, const QString& text) {
        switch (kind) {
            case TControlKind::Form:
                return text == QLatin1String("Show") ? "" : "a page takes only \"Show\"";
            case TControlKind::Shape:
                return ColorFromName(text) ? "" : "a shape takes a colour";
            case TControlKind::CheckBox:
            case TControlKind::FramedCheckBox:
            case TControlKind::RadioButton:
            case TControlKind::FramedRadioButton:
                return IsBooleanText(text) ? "" : "a box takes a boolean";
            case TControlKind::ComboBox:
            case TControlKind::ImageComboBox: {
                bool ok = false;
                const int index = text.toInt(&ok);
                // Valid indexes run from 0 to count() - 1. An index of -1, which in Qt means no
                // selection, is refused, and so is text that is not a number.
                return ok && index >= 0 && index < static_cast<QComboBox*>(o)->count()
                           ? ""
                           : "no such item";
            }
            case TControlKind::Button:
            case TControlKind::ToolButton:
            case TControlKind::SpeedButton:
                return IsBooleanText(text) || t3verb::IsClick(text.toStdString())
                           ? ""
                           : "a button takes a state or a press";
            case TControlKind::Edit:
            case TControlKind::MaskedEdit:
            case TControlKind::SpinEdit:
                return "";
            // Labels and grids end here: a label is reached through a colour element and a grid
            // through a cell element, so plain text sent to either is a problem.
            default:
                return "this kind takes no value";
        }
    }

    TOutArray& queue_;
    TPageSetFixture& pages_;
};

// The stand-in on a cable pty, a controller in an open cable session and the
// real pages as its window; the test thread plays the worker.
struct TPagesOnTheLine : TSessionRig {
    // The base is built before any member exists, which is why Unit() is static. The window then
    // takes the queue from the base and the pages from the member declared ahead of it.
    explicit TPagesOnTheLine(std::vector<std::pair<std::string, std::string>> presets = {})
        : TSessionRig(Unit(std::move(presets))), window(queue, pages) {
        // Set before the cable session opens, so the option is off for the whole session.
        sim.WithUnit([](t3sim::Unit& u) { u.Gps()->Options().periodic = false; });
        OpenCable(window, 82);
        window.SetupPages(*controller);
        window.Drain();
    }
    // The destructor's body runs before the members are destroyed, so the session is closed while
    // the window and the pages still exist.
    ~TPagesOnTheLine() { Close(); }

    static t3sim::Options Unit(std::vector<std::pair<std::string, std::string>> presets) {
        t3sim::Options options;
        options.build = 82;
        options.latencyMs = 2;
        options.presets = std::move(presets);
        return options;
    }

    // Runs one operation as the worker would after the window posted it.
    template <class Op>
    void Run(Op op) {
        // The sequence reads this copy and not the live controls, so a test has to set its
        // controls before calling Run(). Setting and adopting the snapshot happen back to back
        // because one thread plays both the window and the worker.
        controller->SetSnapshot(window.Copy());
        controller->AdoptSnapshot();
        op(*controller);
        // The last elements are still queued when the sequence returns; without this drain the
        // checks would look at pages that are not up to date.
        window.Drain();
        // Names have the form "form.control", and the part before the dot picks the page:
        // "formEvents.x" gives "formEvents", which is not in OurPages, and is left out. The set
        // grows over all the runs of a test.
        for (const std::string& name : controller->Values().Missing())
            if (OurPages.count(name.substr(0, name.find('.'))))
                missing.insert(name);
    }

    std::string Param(const char* name) const { return sim.Param(name).value_or("(none)"); }

    // Must stay declared before the window, which holds a reference to it: members are built in
    // this order and destroyed in reverse.
    TPageSetFixture pages;
    TRealPagesWindow window;
    std::set<std::string> missing;  // read by a sequence, on none of our pages
};

template <class T>
T* Child(TPagesOnTheLine& line, const char* page, const char* name) {
    return line.pages.Get<TformIncl>(page)->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

namespace {

// What every audit ends with: nothing refused, nothing read that no page
// has, and each of the sample targets reached (so an empty run cannot pass).
void ExpectMet(const TPagesOnTheLine& line, std::initializer_list<const char*> reached) {
    EXPECT_EQ(line.window.problems, std::vector<std::string>{});
    EXPECT_EQ(line.missing, std::set<std::string>{});
    for (const char* target : reached)
        EXPECT_TRUE(line.window.posted.count(target)) << target;
}

}  // namespace

TEST(PageTargets, SettingsSequencesMeetTheirControls) {
    TTempFiles files;
    TPagesOnTheLine line;
    // The write sequences take their values from the pages, so the pages are filled before the
    // first snapshot is copied.
    for (TformIncl* p : line.pages.pages)
        p->LoadDefaults();
    // The points-interval field exists only where current.ini switched it on.
    const TIniFile pointsOn(files.Write("[formCommon]\nPointsInterval=1\n"));
    line.pages.Get<TformIncl>("formCommon")->LoadFromIni(pointsOn);
    Child<QCheckBox>(line, "formPhones", "cbPhones")->setChecked(true);
    SetGridCell(Child<QTableWidget>(line, "formPhones", "SG1"), 2, 1, QStringLiteral("+79001"));

    line.Run([](TController& c) { c.ReadCommonPage(); });
    line.Run([](TController& c) { c.WriteCommonPage(); });
    line.Run([](TController& c) { c.ReadGprsPage(); });
    line.Run([](TController& c) { c.WriteGprsPage(); });
    line.Run([](TController& c) { c.ReadFlagsPage(); });
    line.Run([](TController& c) { c.RunOperation(cmdResetFlags); });
    line.Run([](TController& c) { c.ReadPhonesPage(); });
    line.Run([](TController& c) { c.WritePhonesPage(); });
    // The events page reads the GPRS switch with its own parameters.
    line.Run([](TController& c) {
        // The exception has to be caught inside the operation. If it left Run(), the drain and the
        // check for missing names would be skipped, and what this sequence posted to the GPRS page
        // would go unchecked.
        try {
            c.ReadEventsPage();
        } catch (const std::exception&) {
            // the events page itself is not under test here
        }
    });
    // Read all and write all bring each page to the front.
    line.Run([](TController& c) {
        // Posted straight to the output with an empty control name, so each element resolves to
        // the page. "formGPS." in the list below is the trace this loop leaves.
        for (const char* page : {"formCommon", "formGPRS", "formGPS", "formFlags", "formPhones"})
            c.Output().PutText({page, ""}, "Show");
    });
    ExpectMet(line, {"formCommon.lbetObjNum", "formCommon.etObjNum", "formCommon.etPI",
                     "formCommon.cbFixtrid", "formGPRS.cbGPRS", "formGPRS.etPswd",
                     "formGPRS.cbMRst", "formGPRS.lbMRst", "formFlags.shs1", "formPhones.SG1",
                     "formPhones.rbDispOff", "formPhones.lbPhones", "formGPS."});
}

TEST(PageTargets, AlmanacCommandsMeetTheirControls) {
    TTempFiles files;
    TPagesOnTheLine line;
    const QString file = files.Path(QStringLiteral("almanac.txt"));
    // Both fields name one file, so the load command reads back what the save command wrote. The
    // two runs must keep that order, since the file does not exist before the first.
    Child<QLineEdit>(line, "formGPS", "etSave")->setText(file);
    Child<QLineEdit>(line, "formGPS", "etLoad")->setText(file);
    line.Run([](TController& c) { c.RunOperation(cmdReadAlmanac); });
    EXPECT_FALSE(files.Read(QStringLiteral("almanac.txt")).isEmpty())
        << "the file named on the page";
    line.Run([](TController& c) { c.RunOperation(cmdLoadAlmanac); });
    ExpectMet(line, {"formGPS.Label1", "formGPS.Label2", "formGPS.btnSaveAlEp",
                     "formGPS.btnLoadAlEp", "formGPS.RzBitBtn1", "formGPS.RzBitBtn2"});
    EXPECT_EQ(
        DumpOf(line.pages.Get<TformIncl>("formGPS"),
               {QStringLiteral("Label1"), QStringLiteral("Label2")}),
        QStringLiteral("Label1 label \"Имя файла для сохранения альманахов и эфемерид:\" clBlue\n"
                       "Label2 label \"Имя файла для загрузки альманахов и эфемерид:\" clBlue\n"));
}

// Presets are the unit's raw texts, and the pages must show them converted. "0123" appears as 123,
// and "00" in fixtrid, gprsena and enaing means switched on. The times are hexadecimal: "0D" is 13
// minutes and "1E" is 30.
TEST(PageTargets, ReadShowsTheUnitsValuesWithBlueMarks) {
    TPagesOnTheLine line({{"object", "0123"},
                          {"fixtrid", "00"},
                          {"gprsena", "00"},
                          {"GAPN", "apn.example"},
                          {"gprspswd", "Secret1"},
                          {"timegpres", "0D"},
                          {"enaing", "00"},
                          {"disp", "1E"}});
    line.Run([](TController& c) { c.ReadCommonPage(); });
    line.Run([](TController& c) { c.ReadGprsPage(); });
    line.Run([](TController& c) { c.ReadPhonesPage(); });
    EXPECT_EQ(DumpOf(line.pages.Get<TformIncl>("formCommon"),
                     {QStringLiteral("lbetObjNum"), QStringLiteral("etObjNum"),
                      QStringLiteral("lbFixTrid"), QStringLiteral("cbFixtrid")}),
              QStringLiteral("lbetObjNum label \"Номер объекта\" clBlue\n"
                             "etObjNum edit \"123\"\n"
                             "lbFixTrid label \"Включить внутренний фильтр по 3Dfix параметру \" "
                             "clBlue\n"
                             "cbFixtrid check on\n"));
    EXPECT_EQ(DumpControls(line.pages.Get<TformIncl>("formGPRS")),
              QStringLiteral("lbcb label \"Включен GPRS?\" clBlue\n"
                             "cbGPRS framed-check on\n"
                             "lbetGPRSphone label \"Номер телефона GPRS\" clBlue\n"
                             "etGPRSphone edit \"*99***1#\"\n"
                             "lbetAccessPoint label \"Точка доступа GPRS\" clBlue\n"
                             "etAccessPoint edit \"apn.example\"\n"
                             "lbetLoginGPRS label \"Имя пользователя GPRS\" clBlue\n"
                             "etLoginGPRS edit \"gdata\"\n"
                             "lbetPswdGPRS label \"Пароль пользователя GPRS\" clBlue\n"
                             "etPswdGPRS edit \"Secret1\"\n"
                             "btnShowPswdGPRS tool\n"
                             "lbetIp label \"IP адрес сервера для GPRS соединения\" clBlue\n"
                             "etIp edit \"192.0.2.10\"\n"
                             "lbetPort label \"Порт сервера для GPRS соединения\" clBlue\n"
                             "etPort edit \"5000\"\n"
                             "lbetPswd label \"Пароль для идентификации через GPRS\" clBlue\n"
                             "etPswd edit \"\"\n"
                             "btnShowPswd tool\n"
                             "lbMRst label \"Время до перезагрузки модема в режиме GPRS\" clBlue\n"
                             "cbMRst combo #3 \"13 минут\"\n"));
    EXPECT_EQ(DumpOf(line.pages.Get<TformIncl>("formPhones"),
                     {QStringLiteral("lbPhones"), QStringLiteral("cbPhones"),
                      QStringLiteral("rbDispOnTime"), QStringLiteral("etTime")}),
              QStringLiteral("lbPhones label \"Включить инженерные номера\" clBlue\n"
                             "cbPhones framed-check on\n"
                             "rbDispOnTime radio on \"Включена на время (мин.)\"\n"
                             "etTime edit \"30\"\n"));
}

// Nothing is read from the unit first, so the pages hold only their defaults and the values set
// here. Each expected parameter is the raw form of what a control shows, the reverse of the read
// test above.
TEST(PageTargets, WriteSendsWhatThePagesShow) {
    TPagesOnTheLine line;
    for (TformIncl* p : line.pages.pages)
        p->LoadDefaults();
    Child<QLineEdit>(line, "formCommon", "etObjNum")->setText(QStringLiteral("77"));
    Child<QCheckBox>(line, "formCommon", "cbSgl")->setChecked(true);
    Child<QCheckBox>(line, "formGPRS", "cbGPRS")->setChecked(true);
    Child<QLineEdit>(line, "formGPRS", "etPswd")->setText(QStringLiteral("NewPass"));
    // Item 10 stands for 20 minutes, as the items start at 10 minutes; 20 is 14 in hexadecimal,
    // the text expected in timegpres.
    Child<QComboBox>(line, "formGPRS", "cbMRst")->setCurrentIndex(10);
    Child<QCheckBox>(line, "formPhones", "cbPhones")->setChecked(true);
    Child<QRadioButton>(line, "formPhones", "rbDispOnTime")->setChecked(true);
    Child<QLineEdit>(line, "formPhones", "etTime")->setText(QStringLiteral("45"));
    // Row 3 of the grid is the parameter ing2, so the parameter's number is one less than the
    // row's.
    SetGridCell(Child<QTableWidget>(line, "formPhones", "SG1"), 3, 1, QStringLiteral("+79003"));

    line.Run([](TController& c) { c.WriteCommonPage(); });
    line.Run([](TController& c) { c.WriteGprsPage(); });
    line.Run([](TController& c) { c.WritePhonesPage(); });
    // The number is padded with zeros to four digits, so 77 is sent as "0077".
    EXPECT_EQ(line.Param("object"), "0077");
    EXPECT_EQ(line.Param("turn"), "00") << "00 is on";
    EXPECT_EQ(line.Param("gprsena"), "00");
    EXPECT_EQ(line.Param("GAPN"), "internet") << "the deployment's access point";
    EXPECT_EQ(line.Param("servpswd"), "NewPass");
    EXPECT_EQ(line.Param("timegpres"), "14") << "20 minutes";
    EXPECT_EQ(line.Param("enaing"), "00");
    // 45 minutes in hexadecimal. The time counts because rbDispOnTime was checked above.
    EXPECT_EQ(line.Param("disp"), "2D");
    EXPECT_EQ(line.Param("ing2"), "+79003");
    EXPECT_EQ(line.window.problems, std::vector<std::string>{});
}
