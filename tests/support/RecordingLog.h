// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "link/LogWriter.h"

// Keeps every log line for the test to look at; safe to write from the
// thread that runs the exchange while the test reads.
class RecordingLog : public TLogWriter {
  public:
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Every line, each followed by a newline.
    std::string All() {
        std::string all;
        for (const auto& line : Lines())
            all += line + "\n";
        return all;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

  private:
    void Write(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    }

    std::mutex mutex_;
    std::vector<std::string> lines_;
};
