#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "link/LogWriter.h"

// Keeps every log line for the test to look at.
class RecordingLog : public TLogWriter {
  public:
    void WriteLine(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
