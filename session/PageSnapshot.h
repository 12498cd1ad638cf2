// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The state of one control as the window saw it on its own thread.
struct TControlState {
    std::string Text;
    bool Checked = false;
    bool Down = false;  // pressed state of toggle and speed buttons
    int ItemIndex = -1;
    std::vector<std::string> Items;  // item captions of lists and drop-downs
    bool Visible = true;
    bool Enabled = true;
    std::vector<std::vector<std::string>> Cells;  // grid cells, [row][column]
};

// A plain copy of the controls a write command may read, taken by the window
// before it posts the command. The worker reads only this, never a widget.
// Keys are "form.control"; a control the window did not copy reads as a
// default state (empty text, unchecked, no item).
class TPageSnapshot {
  public:
    void Set(const std::string& form, const std::string& control, TControlState state) {
        controls_[Key(form, control)] = std::move(state);
    }
    TControlState& Edit(const std::string& form, const std::string& control) {
        return controls_[Key(form, control)];
    }

    bool Has(const std::string& form, const std::string& control) const {
        return controls_.count(Key(form, control)) != 0;
    }
    const TControlState& State(const std::string& form, const std::string& control) const {
        static const TControlState none;
        NoteUsed(form, control);
        auto it = controls_.find(Key(form, control));
        if (it == controls_.end()) {
            NoteMissing(form, control);
            return none;
        }
        return it->second;
    }

    const std::string& Text(const std::string& form, const std::string& control) const {
        return State(form, control).Text;
    }
    bool Checked(const std::string& form, const std::string& control) const {
        return State(form, control).Checked;
    }
    bool Down(const std::string& form, const std::string& control) const {
        return State(form, control).Down;
    }
    int ItemIndex(const std::string& form, const std::string& control) const {
        return State(form, control).ItemIndex;
    }
    const std::vector<std::string>& Items(const std::string& form,
                                          const std::string& control) const {
        return State(form, control).Items;
    }
    bool Visible(const std::string& form, const std::string& control) const {
        return State(form, control).Visible;
    }
    bool Enabled(const std::string& form, const std::string& control) const {
        return State(form, control).Enabled;
    }
    // Empty when the cell lies outside the copied grid.
    std::string Cell(const std::string& form, const std::string& control, int row,
                     int column) const {
        const auto& cells = State(form, control).Cells;
        if (row < 0 || static_cast<std::size_t>(row) >= cells.size())
            return {};
        const auto& r = cells[static_cast<std::size_t>(row)];
        if (column < 0 || static_cast<std::size_t>(column) >= r.size())
            return {};
        return r[static_cast<std::size_t>(column)];
    }

    bool Empty() const { return controls_.empty(); }
    void Clear() { controls_.clear(); }

    // Controls a reader asked for that the window did not copy ("form.control"):
    // with a window that copies every control, a name a sequence reads that
    // no page has.
    std::set<std::string> Missing() const {
        std::lock_guard<std::mutex> lock(missingMutex_);
        return missing_;
    }
    // Every control a reader asked for ("form.control"), copied or not, since
    // the snapshot was made or ForgetUsed; kept across assignments, so that
    // it covers a whole command whose values are refreshed on the way.
    std::set<std::string> Used() const {
        std::lock_guard<std::mutex> lock(missingMutex_);
        return used_;
    }
    void ForgetUsed() const {
        std::lock_guard<std::mutex> lock(missingMutex_);
        used_.clear();
    }

    TPageSnapshot() = default;
    TPageSnapshot(const TPageSnapshot& other) : controls_(other.controls_) {}
    TPageSnapshot& operator=(const TPageSnapshot& other) {
        controls_ = other.controls_;
        return *this;
    }

    static std::string Key(const std::string& form, const std::string& control) {
        return form + "." + control;
    }

  private:
    void NoteUsed(const std::string& form, const std::string& control) const {
        std::lock_guard<std::mutex> lock(missingMutex_);
        used_.insert(Key(form, control));
    }
    void NoteMissing(const std::string& form, const std::string& control) const {
        std::lock_guard<std::mutex> lock(missingMutex_);
        missing_.insert(Key(form, control));
    }

    std::map<std::string, TControlState> controls_;
    mutable std::mutex missingMutex_;
    mutable std::set<std::string> missing_;
    mutable std::set<std::string> used_;
};
