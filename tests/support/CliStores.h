#pragma once

#include "cli/StoresCommand.h"
#include "support/CliRun.h"
#include "support/FakeWooCommerce.h"

#include <gtest/gtest.h>

namespace tessivane::test {

// Adds the site as the store "Woo" through `tessivane-cli stores add`, with its media-library
// login.
inline void addWooStoreByCli(const FakeWooCommerce& site) {
    const CliRun added =
        runCli(runStoresCommand,
               {"add", "woocommerce", "--name", "Woo", "--url", site.baseUrl(), "--key",
                FakeWooCommerce::key, "--secret", FakeWooCommerce::secret, "--wp-user",
                FakeWooCommerce::wpUser, "--wp-app-password", FakeWooCommerce::appPassword});
    ASSERT_EQ(added.code, 0) << added.err;
}

} // namespace tessivane::test
