// bench_oci_catalog.cpp - the catalogue query over 100,000 objects through
// the OCI driver (over the stand-in client library, which serves the same
// database file), against the sandbox driver reading the same rows in the
// same run. Both go through TSmartQuery. Goal: ratio <= 1.3, which holds only
// when the driver fetches in arrays rather than a round trip per row.
#include "db/OraSession.h"
#include "db/SmartQuery.h"
#include "db/oci/OciTesting.h"
#include "sandbox/boot/sandbox.h"

#include "catalogue_fill.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kRuns = 7;

size_t readCatalogue(TSmartQuery& query)
{
    query.Close();
    query.SQL().SetText(kCatalogueQuery);
    query.Open();
    size_t n = 0, chars = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        chars += query.Fields(0).AsString().size() + query.Fields(1).AsString().size() +
                 query.Fields(2).AsString().size();
        ++n;
    }
    query.Close();
    return chars ? n : 0;
}

double timeOnce(TSmartQuery& query, size_t& rows)
{
    auto t0 = std::chrono::steady_clock::now();
    rows = readCatalogue(query);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::unique_ptr<TOraSession> logon(const std::string& server)
{
    auto s = std::make_unique<TOraSession>();
    s->SetConnectPrompt(false);
    s->SetConnectString("DEMO/demo@" + server);
    s->ConnectDirect();
    return s;
}

} // namespace

int main()
{
    const std::string path = "/tmp/tarnel-bench-oci-catalog-" + std::to_string(::getpid()) + ".db";
    std::shared_ptr<sandbox::Server> server = sandbox::openSandbox(path);
    fillCatalogue(path);
    ::setenv("TARNEL_STANDIN_DATABASE", path.c_str(), 1);
    db::oci::SetClientLibraryForTests(TARNEL_OCI_STANDIN);

    size_t ociRows = 0, sandboxRows = 0;
    double ociMs = 1e300, sandboxMs = 1e300;
    {
        auto oci = logon("//localhost/TARNEL");
        auto local = logon("sandbox:" + path);
        TSmartQuery ociQuery(oci.get()), sandboxQuery(local.get());
        // Taking turns, so that both see the same load on a busy machine.
        for (int i = 0; i < kRuns; ++i) {
            ociMs = std::min(ociMs, timeOnce(ociQuery, ociRows));
            sandboxMs = std::min(sandboxMs, timeOnce(sandboxQuery, sandboxRows));
        }
    }
    server.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());

    double ratio = ociMs / sandboxMs;
    std::printf("bench_oci_catalog: %d objects, catalogue query rows: OCI %zu, sandbox %zu\n", kObjects, ociRows,
                sandboxRows);
    std::printf("  OCI driver over the stand-in client: %8.2f ms\n", ociMs);
    std::printf("  sandbox driver (reference):          %8.2f ms\n", sandboxMs);
    std::printf("  ratio OCI / sandbox: %.2f (goal <= 1.30) %s\n", ratio, ratio <= 1.3 ? "OK" : "OVER GOAL");
    return ociRows == sandboxRows && ociRows > 0 ? 0 : 1;
}
