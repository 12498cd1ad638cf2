// gps-load FILE: the GPS page's "Загрузить альманахи и эфемериды" from FILE.
#include <fstream>

#include "cli/Commands.h"
#include "cli/Options.h"

int RunGpsCommand(TCliContext& ctx, const std::string& file, bool save);

int RunGpsLoadCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty())
        throw TUsageError("gps-load takes one FILE");
    // Said before a call is made: the page would only turn its label red.
    if (!std::ifstream(args[0], std::ios::binary)) {
        ctx.err << "gps-load: cannot read " << args[0] << '\n';
        return ExitNoMatch;
    }
    return RunGpsCommand(ctx, args[0], false);
}
