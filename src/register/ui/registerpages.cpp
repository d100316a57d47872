#include "register/ui/registerpages.h"

#include "chapters/catalogue.h"
#include "chapters/ui/chapterregisterpage.h"
#include "chapters/ui/recalcselect.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/identificationpage.h"
#include "households/ui/memberspage.h"
#include "households/ui/parcelspage.h"

#include <QMap>
#include <functional>

namespace {

using PageFactory = std::function<std::unique_ptr<RegisterPage>(RegisterHost &, AppContext &)>;

template <typename Page> std::unique_ptr<RegisterPage> make(RegisterHost &window, AppContext &ctx)
{
    return std::make_unique<Page>(window, ctx);
}

// The parcels page recalculates chapters 2a and 3 of the households the clerk chooses.
std::unique_ptr<RegisterPage> makeParcelsPage(RegisterHost &window, AppContext &ctx)
{
    auto page = std::make_unique<ParcelsPage>(window, ctx);
    page->setRecalculation([&ctx, &window] { RunRecalculation(ctx, window); });
    return page;
}

// Every page the register fills, by its number. A new page is one line here.
const QMap<int, PageFactory> &Factories()
{
    static const QMap<int, PageFactory> factories = [] {
        QMap<int, PageFactory> f = {
            {1, make<HouseholdListPage>},
            {2, make<IdentificationPage>},
            {3, make<MembersPage>},
            {5, makeParcelsPage},
        };
        // Every chapter page with a grid or a text of mentions, as the catalogue lists them.
        for (const ChapterPage &p : ChapterCatalogue::instance().pages())
            if (p.control != PageControl::ParcelList)
                f.insert(p.page, [n = p.page](RegisterHost &w, AppContext &c) {
                    return std::make_unique<ChapterRegisterPage>(n, w, c);
                });
        return f;
    }();
    return factories;
}

} // namespace

std::unique_ptr<RegisterPage> CreateRegisterPage(int number, RegisterHost &window, AppContext &ctx)
{
    const auto found = Factories().constFind(number);
    return found == Factories().constEnd() ? nullptr : (*found)(window, ctx);
}
