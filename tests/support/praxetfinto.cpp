// A lookup library for the tests: answers with the table of the request
// and the user, or throws for the table "ECCEZIONE".
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" __attribute__((visibility("default"))) int ShowKZRRicercheFormY(int utente, unsigned long long, const char* richiesta,
                                                                          char* risultato, int dimensione)
{
    const std::string request(richiesta);
    const auto start = request.find("<NomeTabella>") + 13;
    const std::string table = request.substr(start, request.find("</NomeTabella>") - start);
    if (table == "ECCEZIONE")
        throw std::runtime_error("errore");
    const std::string answer = table + ";" + std::to_string(utente);
    std::strncpy(risultato, answer.c_str(), static_cast<size_t>(dimensione));
    return static_cast<int>(answer.size());
}
