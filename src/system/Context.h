#pragma once

class Dialogs;
class TdtmSistema;
class TdtmTemp;
class TdtmCep;
class TdtmQuennet;
class TdtmAmbrel;
class TdtmKestrel;
class WindowRegistry;

// The data modules and services of one run, created once in the start-up order and handed
// to every window; a test builds a fresh one on a fresh database. A module not created in a
// given run (a test that needs only some) stays null.
struct Context {
    Dialogs* dialogs = nullptr;
    TdtmSistema* sistema = nullptr;
    TdtmTemp* temp = nullptr;
    TdtmCep* cep = nullptr;         // postal-code lookup
    TdtmQuennet* quennet = nullptr; // financial: configuration, accounts, customers, receivables
    TdtmAmbrel* ambrel = nullptr;   // CRM catalogs
    TdtmKestrel* kestrel = nullptr; // services
    WindowRegistry* windows = nullptr;
};
