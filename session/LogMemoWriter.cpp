#include "session/LogMemoWriter.h"

void TLogMemoWriter::Write(const std::string& text) {
    output_.PutMemo(memo_, text, true, true);
}
