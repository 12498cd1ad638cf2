// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/OutElement.h"

// Colour values as the window's colour naming knows them: blue in the third
// byte from the right, red in the lowest.
inline constexpr std::uint32_t clBlue = 0xFF0000;
inline constexpr std::uint32_t clRed = 0x0000FF;
inline constexpr std::uint32_t clLime = 0x00FF00;
inline constexpr std::uint32_t clGreen = 0x008000;

// The queue that carries everything the session wants shown to the window.
//
// Producers (any thread) are serialised by a producer mutex; the single
// consumer (the window's drain) takes no lock. Elements are published with
// release on the write index and read after an acquire of it.
//
// The ring holds at most 1023 pending elements. A put beyond that neither
// overwrites a pending element nor waits for the window: it goes into an
// unbounded overflow list that the consumer drains after the ring. Once the
// overflow holds anything, later puts go there too until it is empty, so the
// order of puts is the order of takes.
class TOutArray {
  public:
    static constexpr std::uint32_t SlotCount = 1024;

    TOutArray();
    ~TOutArray();
    TOutArray(const TOutArray&) = delete;
    TOutArray& operator=(const TOutArray&) = delete;

    // ---- producers ----
    // stamp: the current local date and time, one blank, then the text.
    void PutMemo(const TOutTarget& memo, const std::string& text, bool show = true,
                 bool stamp = true);
    void PutText(const TOutTarget& control, const std::string& text);
    void PutBool(const TOutTarget& control, bool value);  // "-1" / "0"
    void PutInt(const TOutTarget& control, long long value);
    void PutComponent(const TOutTarget& component, const std::string& text);
    void PutListRow(const TOutTarget& listView, const std::string& caption,
                    std::vector<std::string> subItems);
    void PutClearList(const TOutTarget& listView);
    void PutMessage(const std::string& text);
    void PutStatus(const std::string& text, int panel);
    void PutColor(const TOutTarget& control, std::uint32_t colour);
    void PutGridCell(const TOutTarget& grid, const std::string& text, int row, int column);
    void Put(std::unique_ptr<TOutElement> element);

    // ---- consumer (one thread) ----
    // 0 when nothing is pending, else the kind of the next element.
    std::uint8_t HasPending() const;
    // The next element, or null when nothing is pending. The caller owns it.
    std::unique_ptr<TOutElement> Take();

    // "clBlue", "clRed", "clLime", "clGreen", or "$" and eight hex digits.
    static std::string ColorName(std::uint32_t colour);
    // The local date and time as the log shows it: "dd.MM.yyyy HH:mm:ss".
    static std::string TimeStamp();

  private:
    struct TNode {
        TOutElement* Element = nullptr;
        std::atomic<TNode*> Next{nullptr};
    };

    std::mutex producerMutex_;
    TOutElement* slots_[SlotCount] = {};
    std::atomic<std::uint32_t> readIndex_{0};
    std::atomic<std::uint32_t> writeIndex_{0};

    // Overflow: a single-producer single-consumer linked list with a stub
    // node. The producer end is only touched under producerMutex_.
    TNode* overflowHead_;  // consumer end (stub; its Next is the first element)
    TNode* overflowTail_;  // producer end
    std::atomic<std::uint32_t> overflowCount_{0};
};
