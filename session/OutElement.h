// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the window shows travels as small elements through TOutArray. The
// session engine never names a widget type: a target is the owning form's
// component name plus the control's component name, resolved by the window
// when it applies the element. Values always travel as text.
struct TOutTarget {
    std::string Form;     // e.g. "formCommon", "formMain", "dlgSplash"
    std::string Control;  // e.g. "etObjNum", "tbtnDisconnect", "Panel2"

    bool operator==(const TOutTarget&) const = default;
};

// Element kinds: the byte the drain dispatches on.
enum TOutKind : std::uint8_t {
    okNone = 0,
    okMemo = 1,
    okControl = 2,
    okComp = 3,
    okFullList = 7,
    okClearList = 8,
    okMsg = 9,
    okStatus = 10,
    okColor = 11,
    okStringGrid = 13,
};

class TOutElement {
  public:
    explicit TOutElement(std::uint8_t kind) : Kind(kind) {}
    virtual ~TOutElement() = default;
    TOutElement(const TOutElement&) = delete;
    TOutElement& operator=(const TOutElement&) = delete;

    const std::uint8_t Kind;
};

// Kind 1: a line for a memo, shown when Show is set.
class TMemoOut : public TOutElement {
  public:
    TMemoOut(TOutTarget target, std::string value, bool show)
        : TOutElement(okMemo), Target(std::move(target)), Value(std::move(value)), Show(show) {}
    TOutTarget Target;
    std::string Value;
    bool Show;
};

// Kind 2 (set a control from text) and kind 11 (colour mark); only Kind
// tells them apart.
class TControlOut : public TOutElement {
  public:
    TControlOut(std::uint8_t kind, TOutTarget target, std::string value)
        : TOutElement(kind), Target(std::move(target)), Value(std::move(value)) {}
    TOutTarget Target;
    std::string Value;
};

// Kind 3: enabled state of a menu, timer or tree ("true"/"false").
class TCompOut : public TOutElement {
  public:
    TCompOut(TOutTarget target, std::string value)
        : TOutElement(okComp), Target(std::move(target)), Value(std::move(value)) {}
    TOutTarget Target;
    std::string Value;
};

// Kind 7: one row for a list view.
class TFullListOut : public TOutElement {
  public:
    TFullListOut(TOutTarget target, std::string value, std::vector<std::string> subItems)
        : TOutElement(okFullList),
          Target(std::move(target)),
          Value(std::move(value)),
          SubItems(std::move(subItems)) {}
    TOutTarget Target;
    std::string Value;
    std::vector<std::string> SubItems;
};

// Kind 8: empty a list view.
class TClearListOut : public TOutElement {
  public:
    explicit TClearListOut(TOutTarget target)
        : TOutElement(okClearList), Target(std::move(target)) {}
    TOutTarget Target;
};

// Kind 9: a modal message box with an OK button.
class TMsgOut : public TOutElement {
  public:
    explicit TMsgOut(std::string value) : TOutElement(okMsg), Value(std::move(value)) {}
    std::string Value;
};

// Kind 10: text of one panel of the main window's status bar.
class TStatusOut : public TOutElement {
  public:
    TStatusOut(std::string value, int panel)
        : TOutElement(okStatus),
          Target{"formMain", "StatusBar1"},
          Value(std::move(value)),
          Panel(panel) {}
    TOutTarget Target;
    std::string Value;
    int Panel;
};

// Kind 13: one string grid cell; rows and columns count from 0, fixed ones included.
class TOutStringGrid : public TOutElement {
  public:
    TOutStringGrid(TOutTarget target, int row, int column, std::string value)
        : TOutElement(okStringGrid),
          Target(std::move(target)),
          Row(row),
          Column(column),
          Value(std::move(value)) {}
    TOutTarget Target;
    int Row;
    int Column;
    std::string Value;
};
