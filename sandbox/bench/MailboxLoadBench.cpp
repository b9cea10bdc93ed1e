// What loading a mailbox file costs as one folder grows: a mailbox whose
// contact folder holds 10,000, 100,000 or 200,000 contacts is read into a new
// store, from its text in memory to the store holding every item. Each
// iteration is one whole load; "per item" is its time divided by the items,
// which stays about the same from the smallest folder to the largest while
// loading takes time in line with the file. Run by hand:
//
//   build/sandbox/mailbox_load_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>

#include "host/mapi/Session.h"
#include "sandbox/MailboxJson.h"

namespace {

// A mailbox with one contact folder of `contacts` contacts, each with a name,
// an address and a body, as an address book exported into one folder is.
std::string Mailbox(std::int64_t contacts) {
  std::string text = R"({"format": 1, "stores": [{"name": "Mailbox", "root": {"folders": [)"
                     R"({"name": "Contacts", "type": "contact", "default": 10, "items": [)";
  for (std::int64_t i = 0; i < contacts; ++i) {
    const std::string n = std::to_string(i);
    text += (i == 0 ? "" : ",\n");
    text += R"({"class": "IPM.Contact", "fields": {"Subject": "Contact )" + n +
            R"(", "FullName": "Contact )" + n + R"(", "Email1Address": "contact)" + n +
            R"(@example.test", "Body": "Met at the fair."}})";
  }
  return text + "]}]}}]}";
}

void LoadMailbox(benchmark::State& state) {
  const std::string text = Mailbox(state.range(0));
  for (auto _ : state) {
    auto session = sandbox::MailboxJson::Read(text);
    benchmark::DoNotOptimize(session);
  }
  state.counters["per item"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(LoadMailbox)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
