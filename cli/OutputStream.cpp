// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputStream.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

// Gathers output in an 8192-byte buffer and keeps the errno of the first write that failed. Flush
// is the one place that calls write(2); overflow, xsputn, sync and the destructor all go through
// it. Once error_ is set its loop no longer runs, so later output is discarded and OutputError can
// still report the first cause.
TFdOutBuf::TFdOutBuf(int fd) : fd_(fd) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

TFdOutBuf::~TFdOutBuf() {
    Flush();
}

bool TFdOutBuf::Flush() {
    const char* p = pbase();
    while (p < pptr() && error_ == 0) {
        // write may take only part of the bytes, so p advances by n and the loop sends the rest.
        const ssize_t n = write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error_ = n < 0 ? errno : EIO;
        else
            p += n;
    }
    // What could not be written is dropped: nothing more can go after it.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

TFdOutBuf::int_type TFdOutBuf::overflow(int_type ch) {
    if (!Flush())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize TFdOutBuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr() && !Flush())
            return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = std::min(room, n - done);
        traits_type::copy(pptr(), s + done, static_cast<std::size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int TFdOutBuf::sync() {
    return Flush() ? 0 : -1;
}

int OutputError(std::ostream& out) {
    if (auto* buf = dynamic_cast<TFdOutBuf*>(out.rdbuf())) {
        // Short output may still sit in the buffer, its error unknown until this flush.
        if (buf->Error() == 0 && out.good())
            out.flush();
        if (buf->Error() != 0)
            return buf->Error();
    }
    return out.good() ? 0 : EPIPE;
}
