#pragma once

#include <memory>

class QWidget;
class CallChain;

// Hands the chain of a call to the window it opened: the window is shown
// modelessly, its handle goes to the host's registry of opened functions,
// and closing it frees the window, the data module and the session.
void mostraNonModale(std::unique_ptr<CallChain> chain, QWidget* window, int idFinestra);
