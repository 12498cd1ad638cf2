// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/OutArray.h"

#include <cstdio>
#include <ctime>

// Wraps plain values in typed elements and hands them from producer threads to one consumer. The
// typed puts all end in Put, which stores the element in a fixed ring or, once that is full, in a
// linked list. Take looks at the list only when it finds the ring empty. Both list ends start on
// one empty stub node, so neither pointer is ever null and an append needs no special case for an
// empty list.
TOutArray::TOutArray() {
    overflowHead_ = new TNode;
    overflowTail_ = overflowHead_;
}

// Each element taken is freed as its temporary pointer dies, and Take frees the used nodes, so
// only the last stub remains. No other thread may still use the queue here.
TOutArray::~TOutArray() {
    while (Take()) {
    }
    delete overflowHead_;
}

void TOutArray::Put(std::unique_ptr<TOutElement> element) {
    if (!element)
        return;
    std::lock_guard<std::mutex> lock(producerMutex_);
    const std::uint32_t write = writeIndex_.load(std::memory_order_relaxed);
    const std::uint32_t read = readIndex_.load(std::memory_order_acquire);
    // Adding SlotCount keeps the unsigned difference from wrapping: write 2 and read 1000 give (2
    // + 1024 - 1000) % 1024 = 26. One slot stays unused, because equal indexes must mean an empty
    // ring.
    const std::uint32_t pending = (write + SlotCount - read) % SlotCount;
    if (overflowCount_.load(std::memory_order_acquire) == 0 && pending < SlotCount - 1) {
        slots_[write] = element.release();
        // Publishing the index after the slot is filled lets a consumer that sees the new index
        // read a complete element.
        writeIndex_.store((write + 1) % SlotCount, std::memory_order_release);
        return;
    }
    auto* node = new TNode;
    // Ownership is released only after the node is allocated, so a failed allocation leaves the
    // element with its unique_ptr.
    node->Element = element.release();
    // Count first: the consumer only looks for an element after it sees the
    // link, and a producer must already see the overflow as busy.
    overflowCount_.fetch_add(1, std::memory_order_acq_rel);
    overflowTail_->Next.store(node, std::memory_order_release);
    overflowTail_ = node;
}

std::uint8_t TOutArray::HasPending() const {
    const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    if (read != writeIndex_.load(std::memory_order_acquire))
        return slots_[read]->Kind;
    const TNode* next = overflowHead_->Next.load(std::memory_order_acquire);
    return next ? next->Element->Kind : std::uint8_t{okNone};
}

// A slot is emptied before the read index moves on, since that move lets a producer reuse it.
std::unique_ptr<TOutElement> TOutArray::Take() {
    const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    if (read != writeIndex_.load(std::memory_order_acquire)) {
        std::unique_ptr<TOutElement> element(slots_[read]);
        slots_[read] = nullptr;
        readIndex_.store((read + 1) % SlotCount, std::memory_order_release);
        return element;
    }
    TNode* next = overflowHead_->Next.load(std::memory_order_acquire);
    if (!next)
        return nullptr;
    std::unique_ptr<TOutElement> element(next->Element);
    // The node lives on as the stub, so it must drop the pointer the caller now owns.
    next->Element = nullptr;
    delete overflowHead_;
    overflowHead_ = next;  // the taken node becomes the new stub
    overflowCount_.fetch_sub(1, std::memory_order_acq_rel);
    return element;
}

// The stamp is taken in the calling thread before Put locks, so it tells when the line was
// produced, not when the window shows it.
void TOutArray::PutMemo(const TOutTarget& memo, const std::string& text, bool show, bool stamp) {
    Put(std::make_unique<TMemoOut>(memo, stamp ? TimeStamp() + " " + text : text, show));
}

void TOutArray::PutText(const TOutTarget& control, const std::string& text) {
    Put(std::make_unique<TControlOut>(okControl, control, text));
}

void TOutArray::PutBool(const TOutTarget& control, bool value) {
    PutText(control, value ? "-1" : "0");
}

void TOutArray::PutInt(const TOutTarget& control, long long value) {
    PutText(control, std::to_string(value));
}

void TOutArray::PutComponent(const TOutTarget& component, const std::string& text) {
    Put(std::make_unique<TCompOut>(component, text));
}

void TOutArray::PutListRow(const TOutTarget& listView, const std::string& caption,
                           std::vector<std::string> subItems) {
    Put(std::make_unique<TFullListOut>(listView, caption, std::move(subItems)));
}

void TOutArray::PutClearList(const TOutTarget& listView) {
    Put(std::make_unique<TClearListOut>(listView));
}

void TOutArray::PutMessage(const std::string& text) {
    Put(std::make_unique<TMsgOut>(text));
}

void TOutArray::PutStatus(const std::string& text, int panel) {
    Put(std::make_unique<TStatusOut>(text, panel));
}

void TOutArray::PutColor(const TOutTarget& control, std::uint32_t colour) {
    Put(std::make_unique<TControlOut>(okColor, control, ColorName(colour)));
}

void TOutArray::PutGridCell(const TOutTarget& grid, const std::string& text, int row, int column) {
    Put(std::make_unique<TOutStringGrid>(grid, row, column, text));
}

// Other colours become hex text: 0x123456 gives "$00123456", which fits the buffer with its
// terminator.
std::string TOutArray::ColorName(std::uint32_t colour) {
    switch (colour) {
        case clBlue:
            return "clBlue";
        case clRed:
            return "clRed";
        case clLime:
            return "clLime";
        case clGreen:
            return "clGreen";
        default:
            break;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(colour));
    return buf;
}

std::string TOutArray::TimeStamp() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills a caller's buffer, so producers on several threads share no static result.
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &local);
    return buf;
}
