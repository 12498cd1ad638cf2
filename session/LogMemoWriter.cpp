#include "session/LogMemoWriter.h"

void TLogMemoWriter::WriteLine(const std::string& text) {
    output_.PutMemo(memo_, text, true, true);
}
