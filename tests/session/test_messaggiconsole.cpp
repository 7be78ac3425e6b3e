// The messages of the command line on standard error: each kind named
// once, even when the text opens with it.
#include <gtest/gtest.h>

#include "session/core/consolemessageservice.h"

TEST(MessaggiConsoleTest, EachKindIsNamedOnce)
{
    const struct {
        void (ConsoleMessageService::*scrivi)(const QString&);
        const char* testo;
        const char* atteso;
    } casi[] = {
        {&ConsoleMessageService::warning, "Attenzione: massimale ENASARCO superato", "Attenzione: massimale ENASARCO superato\n"},
        {&ConsoleMessageService::warning, "massimale ENASARCO superato", "Attenzione: massimale ENASARCO superato\n"},
        {&ConsoleMessageService::error, "Errore: disco pieno", "Errore: disco pieno\n"},
        {&ConsoleMessageService::error, "disco pieno", "Errore: disco pieno\n"},
        {&ConsoleMessageService::information, "Elaborazione completata", "Informazione: Elaborazione completata\n"},
        // the windows' line breaks are new lines on a terminal
        {&ConsoleMessageService::warning, "Attenzione: la scadenza non è ancora stata pagata.\rProcedo con il pagamento?",
         "Attenzione: la scadenza non è ancora stata pagata.\nProcedo con il pagamento?\n"},
        {&ConsoleMessageService::error, "Riga 1\r\nRiga 2", "Errore: Riga 1\nRiga 2\n"},
    };
    for (const auto& caso : casi) {
        ConsoleMessageService messaggi;
        testing::internal::CaptureStderr();
        (messaggi.*caso.scrivi)(QString::fromUtf8(caso.testo));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), caso.atteso);
    }
}
