// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Standard output written with write(2), so that the reason of a failed
// write is known afterwards: a reader that went away (EPIPE) ends the tool
// with 141 as a shell expects, a full disk with a message and 1.

#include <streambuf>
#include <string>

class TFdOutBuf : public std::streambuf {
  public:
    explicit TFdOutBuf(int fd);
    ~TFdOutBuf() override;
    TFdOutBuf(const TFdOutBuf&) = delete;
    TFdOutBuf& operator=(const TFdOutBuf&) = delete;

    // The errno of the first write that failed, 0 while none has.
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    bool Flush();

    int fd_;
    int error_ = 0;
    char buffer_[8192];
};

// Why writing to `out` failed: the errno of its TFdOutBuf, EPIPE for any
// other stream that went bad (a test's), 0 while it is good.
int OutputError(std::ostream& out);
