#pragma once

// The suite's rounding of VAT and due-date amounts: halves go to the larger
// magnitude (x * 10^n, plus 0.5000001 or minus it for negatives, truncated,
// divided back, and passed through its decimal text).
double Arrotonda(double valore, int decimali);

// Ledger balances and withholding amounts: to the cent, halves to even.
double ArrotondaAlCentesimoBancario(double valore);
