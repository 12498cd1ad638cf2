#include "pages/PageSet.h"

#include "pages/FormCommon.h"
#include "pages/FormEvents.h"
#include "pages/FormFlags.h"
#include "pages/FormGprs.h"
#include "pages/FormGps.h"
#include "pages/FormHistory.h"
#include "pages/FormPhones.h"

std::vector<TformIncl*> CreatePages(QWidget* parent) {
    return {new TformCommon(parent), new TformGPRS(parent),  new TformGPS(parent),
            new TformEvents(parent), new TformFlags(parent), new TformHistory(parent),
            new TformPhones(parent)};
}
