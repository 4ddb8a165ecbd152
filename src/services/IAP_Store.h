// The in-app purchase store as the iap_* builtins see it: requests go to the
// store at once, wait until it is ready, or are refused, by the store status;
// the store's answers queue as events under "comsiapevents" and reach the game
// first in every asynchronous pass as "other" event 66, the map in iap_data.
#pragma once

#include <cstdint>
#include <string>

// Request types, also the "type" of the event maps' requests.
enum : int32_t {
    kIapActivate = 0,
    kIapPurchase = 1,
    kIapConsume = 2,
    kIapDetails = 3,
    kIapRestore = 4,
};

// Event types: a status answer, then the results of the request types.
enum : int32_t {
    kIapEventStatus = 0,
    kIapEventProduct = 1,
    kIapEventPurchase = 2,
    kIapEventConsume = 3,
    kIapEventRestored = 4,
};

constexpr int32_t kIapEventSubtype = 66;

// The store the requests reach. The null store of this platform answers an
// activation with status -1 (not available) and does nothing else; a store in
// use answers each request by posting events, with the JSON text of the
// product, purchase or consume result.
struct IapStore {
    void (*activate)() = nullptr;
    void (*purchase)(const char* product, const char* payload, int32_t purchaseIndex) = nullptr;
    void (*consume)(const char* product) = nullptr;
    void (*requestProductDetails)(const char* product) = nullptr;
    void (*restoreAll)() = nullptr;
};
IapStore Iap_NullStore();
extern IapStore g_IapStore;

// From any thread.
void Iap_PostStatusEvent(int32_t status);
void Iap_PostEvent(int32_t type, const std::string& json);

// The store status: -2 not activated, -1 not available, 0 activating, 1
// ready, 2 a request with the store, 3 a restore with the store.
int32_t Iap_StoreStatus();
// Runs "other" event 66 of every instance that has it (the rule of the
// asynchronous pass) while the map is in iap_data; tests may look instead.
void Iap_PerformOnInstances(int32_t map);
extern void (*g_IapPerformEvent)(int32_t map);

// Called first by every asynchronous pass.
void Iap_DeliverEvents();
// Start of a game: status -2, no queues, empty tables, iap_data -1.
void Iap_Reset();

void Function_IAP_Register();
