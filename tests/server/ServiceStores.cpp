// Every ServiceTest runs on both stores.
#include "ServiceTestFixture.h"

namespace Vell::Testing {
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);
}
