// The simulated dial-up's phone book with its entries' dial scripts.
#include "base/dialup/simulatedphonebook.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SimulatedPhoneBook book;
    QString error;
    ParseSimulatedPhoneBook(FuzzBytes(data, size), book, error);
    return 0;
}
