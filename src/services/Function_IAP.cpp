/*
 * Runs in-app purchases as a queue of requests to a replaceable store and a queue of events back
 * from it. Builtins change the product and purchase tables and hand requests to Submit, which
 * sends, defers or drops them by the store's status. The store answers by posting events, which
 * change nothing until Iap_DeliverEvents takes them. Delivery then updates the tables and status,
 * may send one deferred request, and runs the game's event with a map of the answer. An activate
 * request has to come first, since others are ignored before it.
 */
#include <json-c/json.h>
#include <strings.h>

#include <deque>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Ds_Containers.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Json_Convert.h"
#include "foundation/Console.h"
#include "foundation/Mutex.h"
#include "foundation/RValue.h"
#include "foundation/Static_Init.h"
#include "services/IAPProduct_Class.h"
#include "services/IAP_Store.h"
#include "world/Event_Perform.h"
#include "world/Instance_Main.h"
#include "world/Variable_Instance.h"

namespace {

// A request as the store gets it. The payload and purchase index are filled for purchases only.
struct IapRequest {
    int32_t type = 0;
    std::string product, payload;
    int32_t purchaseIndex = 0;
};

struct IapEvent {
    int32_t type = 0;
    int32_t status = 0;  // status events
    std::string json;    // result events
};

// What decides the fate of a request: -2 before activation, -1 after a failed status event, 0
// activating, 1 ready, 2 busy with a purchase, consume or details request, 3 restoring.
int32_t s_status = -2;
// Requests made while the status was 0 or 2, oldest first. Ready takes one at a time.
std::deque<IapRequest> s_deferred;
// Guarded by EventLock, unlike the status and the deferred requests.
std::vector<IapEvent> s_events;
int32_t s_iapData = -1;

// A local static, so the lock is built at its first use and does not depend on the order in which
// globals are initialised.
Mutex& EventLock()
{
    static Mutex s_lock("comsiapevents");
    return s_lock;
}

int32_t GetIapData()
{
    return s_iapData;
}

// Lets the variable code read the current map's index through a function, so it sees each change
// of s_iapData.
StaticInitialiser s_installIapData([] { g_InstanceVariableGameState.iapDataMap = &GetIapData; });

void BillingLine(const char* text)
{
    g_pOutputConsole->Output("%s", text);
}

// Sets the status for the request's kind, then calls the store. A function the store does not
// provide is skipped, but the status has changed all the same.
void Dispatch(const IapRequest& request)
{
    // During delivery the caller already holds this lock, since Iap_DeliverEvents reaches this
    // through HandleEvent and Ready. The lock must therefore allow its owner to take it again.
    DsMutex_Lock();
    switch (request.type) {
    case kIapActivate:
        s_status = 0;
        if (g_IapStore.activate != nullptr) g_IapStore.activate();
        break;
    case kIapPurchase:
        s_status = 2;
        if (g_IapStore.purchase != nullptr)
            g_IapStore.purchase(request.product.c_str(), request.payload.c_str(), request.purchaseIndex);
        break;
    case kIapConsume:
        s_status = 2;
        if (g_IapStore.consume != nullptr) g_IapStore.consume(request.product.c_str());
        break;
    case kIapDetails:
        s_status = 2;
        if (g_IapStore.requestProductDetails != nullptr) g_IapStore.requestProductDetails(request.product.c_str());
        break;
    case kIapRestore:
        s_status = 3;
        if (g_IapStore.restoreAll != nullptr) g_IapStore.restoreAll();
        break;
    default:
        s_status = 1;
        break;
    }
    DsMutex_Unlock();
}

// The gate between the builtins and the store. Before activation only an activate request passes,
// and others are dropped, not kept. Once the store is ready it is the reverse.
void Submit(const IapRequest& request)
{
    const bool activate = request.type == kIapActivate;
    switch (s_status) {
    case -2:
    case -1:
        if (activate) Dispatch(request);
        else BillingLine("BILLING: Request ignored; Store is not available\n");
        break;
    case 0:
    case 2:
        BillingLine("BILLING: Request deferred, store isn't available right now\n");
        // Kept by value, so the product's table entry may change or go before the request is sent.
        s_deferred.push_back(request);
        break;
    case 1:
        if (activate) BillingLine("BILLING: Activate request ignored; Store has already loaded\n");
        else Dispatch(request);
        break;
    default:
        break;  // a restore is with the store
    }
}

// Marks the store ready and sends at most one deferred request, which makes it busy again. With
// two consumes waiting, the first answer sends one (status 1, then 2) and that one's answer sends
// the other.
void Ready()
{
    s_status = 1;
    if (s_deferred.empty()) return;
    // Copied before the pop, which destroys the front element.
    const IapRequest request = s_deferred.front();
    s_deferred.pop_front();
    g_pOutputConsole->Output("BILLING: Executing deferred request=%d\n", int(request.type));
    Dispatch(request);
}

// Merges a product answer into the table: an id already known updates its slot, a new one is added
// at the end. An answer without an id changes no product and gives product 0 and index -1.
void OnProductResult(json_object* json, int32_t map)
{
    IAPProduct made;
    IAPProduct_FromJson(made, json);
    int32_t index = -1;
    if (made.id) {
        // The lookup takes a script value, so the id is wrapped in one for the call and released
        // after it.
        RValue id;
        RValue_SetString(&id, made.id->c_str());
        index = Iap_ProductIndexFromValue(id);
        RValue_Release(&id);
        if (index < 0) {
            index = int32_t(g_IapProducts.size());
            g_IapProducts.push_back(std::make_unique<IAPProduct>());
        }
        IAPProduct* product = Iap_Product(index);
        if (product == nullptr) {  // an empty slot of that index
            g_IapProducts[size_t(index)] = std::make_unique<IAPProduct>();
            product = g_IapProducts[size_t(index)].get();
        }
        IAPProduct_CopyFrom(*product, made);
        // Stops iap_product_details from asking the store about this product again.
        product->verified = true;
        DsMap_AddString(map, "product", made.id->c_str());
    } else {
        DsMap_AddReal(map, "product", 0);
    }
    DsMap_AddReal(map, "index", index);
}

// Finds the purchase slot an answer belongs to and copies the answer into it. An answer without a
// product touches no slot and only reports its index and response.
void OnPurchaseResult(json_object* json, int32_t map)
{
    IAPPurchase made;
    // Set before the parse, so it is the status unless the parse stores another.
    made.status = -2;
    int32_t index = IAPPurchase_FromJson(made, json);
    if (made.product) {
        const IAPPurchase* named = Iap_Purchase(index);
        // The answer's index counts only if that slot holds the same product, ignoring case. If it
        // says 3 for "gems" and slot 3 holds "coins", the search goes on by order, then by a
        // purchased entry of the product, and last takes a new slot.
        if (named == nullptr || !named->product || named->product->empty() ||
            strcasecmp(named->product->c_str(), made.product->c_str()) != 0) {
            RValue order;
            RValue_SetString(&order, made.order ? made.order->c_str() : "");
            index = made.order ? Iap_PurchaseIndexFromValue(order) : -1;
            RValue_Release(&order);
            if (Iap_Purchase(index) == nullptr) index = Iap_FindPurchasedByProduct(made.product->c_str());
            if (index < 0) index = Iap_NewPurchaseSlot();
        }
        if (IAPPurchase* purchase = Iap_Purchase(index)) IAPPurchase_CopyFrom(*purchase, made);
    }
    DsMap_AddReal(map, "index", index);
    DsMap_AddReal(map, "response", made.response);
}

// Reads a consume answer and drops the matching purchases when it names a product and says it was
// consumed.
void OnConsumeResult(json_object* json, int32_t map)
{
    std::optional<std::string> product, token;
    bool consumed = false;
    // Text that could not be parsed arrives as null and is reported as product 0, consumed 0.
    if (json != nullptr && json_object_is_type(json, json_type_object)) {
        json_object_object_foreach(json, key, value) {
            // json-c gives a text for other kinds of value too, so the boolean true and the text
            // "true" both count as consumed. A JSON null gives a null pointer and is skipped.
            const char* text = json_object_get_string(value);
            if (text == nullptr) continue;
            if (strcasecmp(key, "productId") == 0) product = text;
            else if (strcasecmp(key, "token") == 0) token = text;
            else if (strcasecmp(key, "consumed") == 0) consumed = strcasecmp(text, "true") == 0;
        }
    }
    if (product && consumed) {
        g_pOutputConsole->Output("BILLING(R): Product %s has been consumed\n", product->c_str());
        Iap_InvalidatePurchases(product->c_str(), token ? token->c_str() : nullptr);
    }
    if (product) DsMap_AddString(map, "product", product->c_str());
    else DsMap_AddReal(map, "product", 0);
    DsMap_AddReal(map, "consumed", consumed ? 1 : 0);
}

// Fills the map of an event and moves the store on.
void HandleEvent(const IapEvent& event, int32_t map)
{
    DsMap_AddReal(map, "type", event.type);
    if (event.type == kIapEventStatus) {
        DsMap_AddReal(map, "status", event.status);
        // A failed status leaves the deferred requests queued; they wait until a later event calls
        // Ready.
        if (event.status != 0) s_status = -1;
        else Ready();
        return;
    }
    if (event.type == kIapEventRestored) {
        Ready();
        return;
    }
    // An event of another type keeps only its type in the map and leaves the status alone.
    if (event.type < kIapEventProduct || event.type > kIapEventConsume) return;
    json_object* json = json_tokener_parse(event.json.c_str());
    if (event.type == kIapEventProduct) {
        OnProductResult(json, map);
        // While activation is under way (0), a product answer does not end it; the status event
        // does.
        if (s_status != 0) Ready();
    } else if (event.type == kIapEventPurchase) {
        OnPurchaseResult(json, map);
        // Purchases that arrive during a restore (3) leave it running, so several can come in
        // before the restored event ends it.
        if (s_status != 0 && s_status != 3) Ready();
    } else {
        OnConsumeResult(json, map);
        Ready();
    }
    // Drops the parsed tree; json-c accepts null here, as after a failed parse.
    json_object_put(json);
}

IapRequest ProductRequest(int32_t type, const IAPProduct& product)
{
    IapRequest request;
    request.type = type;
    request.product = product.id ? *product.id : "";
    return request;
}

// Replaces the products with those of a list of maps. The old slots are emptied even when the list
// does not exist.
void SetProductsFromList(int32_t listIndex)
{
    CDS_List* list = DsList_FromIndex(listIndex);
    for (auto& product : g_IapProducts) product.reset();
    if (list == nullptr) return;
    const int32_t size = CDS_List_Size(list);
    // The table grows but does not shrink: a list of 2 over a table of 5 leaves slots 2 to 4
    // empty, which is why users of the table test for empty slots.
    if (g_IapProducts.size() < size_t(size)) g_IapProducts.resize(size_t(size));
    for (int32_t i = 0; i < size; ++i) {
        // An entry of the game's list may be any number: past the range, its end.
        const int32_t map = Real_TruncToInt32(DsValue_ToReal(CDS_List_Get(list, i)));
        // A negative map index leaves the slot empty, so later products keep their list position
        // as index.
        if (map < 0) continue;
        auto product = std::make_unique<IAPProduct>();
        IAPProduct_FromMap(*product, map);
        g_IapProducts[size_t(i)] = std::move(product);
    }
}

// Adds a product for each entry of a JSON object, the key being its id and the value the index of
// a map of details. Unlike the list form, it keeps the products already there.
void AddProductsFromJson(const char* text)
{
    const int32_t decoded = Json_DecodeToMap(text);
    if (decoded < 0) return;
    // Held over the whole walk, since the entries are pointers into the map.
    DsMutex_Lock();
    const CDS_Map* map = DsMap_FromIndex(decoded);
    for (const CDS_MapEntry* entry = CDS_Map_FindFirst(map); entry != nullptr;
         entry = CDS_Map_FindNext(map, &entry->key)) {
        auto product = std::make_unique<IAPProduct>();
        if (const char* key = RValue_GetStringPtr(&entry->key)) product->id = key;
        const int32_t index = Real_TruncToInt32(DsValue_ToReal(&entry->value));
        if (index >= 0) IAPProduct_FromMap(*product, index);
        g_IapProducts.push_back(std::move(product));
    }
    DsMutex_Unlock();
    DsMap_ClearIndex(decoded);
    DsMap_DestroyIndex(decoded);
}

void F_IapActivate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Without an argument not even the activate request is made.
    if (argc < 1) return;
    if (RValue_Kind(&argv[0]) == VALUE_STRING) AddProductsFromJson(RValue_GetStringPtr(&argv[0]));
    else SetProductsFromList(VVGetInt32(BuiltinArgs(argc, argv), 0));
    // The products are already stored by now, even if the store's status makes Submit ignore this
    // request.
    Submit(IapRequest{kIapActivate, {}, {}, 0});
}

void F_IapStatus(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, s_status);
}

void F_IapAcquire(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1);
    const BuiltinArgs args(argc, argv);
    const IAPProduct* product = Iap_Product(Iap_ProductIndexFromValue(args[0]));
    if (product == nullptr) {
        g_pOutputConsole->Output("BILLING(R): Error, product %s does not exist\n", VVGetString(args, 0));
        return;
    }
    // The slot is made before the request, whose purchase index lets the answer find it. It is
    // also the result, and it stays even if Submit drops the request.
    const int32_t slot = Iap_NewPurchaseSlot();
    Iap_Purchase(slot)->product = product->id ? *product->id : "";
    IapRequest request = ProductRequest(kIapPurchase, *product);
    request.payload = VVGetString(args, 1);
    request.purchaseIndex = slot;
    Submit(request);
    RValue_SetReal(&result, slot);
}

void F_IapConsume(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = Iap_ProductIndexFromValue(args[0]);
    const IAPProduct* product = Iap_Product(index);
    if (product == nullptr) {
        g_pOutputConsole->Output("BILLING(R): Error, product %d does not exist\n", int(index));
        return;
    }
    Submit(ProductRequest(kIapConsume, *product));
}

void F_IapIsPurchased(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    if (argc < 1) return;
    const char* id = VVGetString(BuiltinArgs(argc, argv), 0);
    RValue_SetReal(&result, Iap_FindPurchasedByProduct(id) >= 0 ? 1 : 0);
}

// Adds the ids to what the list already holds. Empty slots are skipped, so a position in the list
// may differ from the product's index.
void F_IapEnumerateProducts(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    CDS_List* list = DsList_FromIndex(VVGetInt32(BuiltinArgs(argc, argv), 0));
    if (list == nullptr) {
        Error_ReportRuntime("Data structure with index does not exist.", false);
        return;
    }
    for (const auto& product : g_IapProducts) {
        if (!product) continue;
        RValue id;
        RValue_SetString(&id, product->id ? product->id->c_str() : "");
        CDS_List_Add(list, &id);
        RValue_Release(&id);
    }
}

void F_IapRestoreAll(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Submit(IapRequest{kIapRestore, {}, {}, 0});
}

void F_IapProductDetails(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    const BuiltinArgs args(argc, argv);
    const IAPProduct* product = Iap_Product(Iap_ProductIndexFromValue(args[0]));
    if (product == nullptr) return;
    // The request does not hold up the builtin: the map is filled at once with what is known now,
    // and the store's answer comes later as an event.
    if (!product->verified) Submit(ProductRequest(kIapDetails, *product));
    IAPProduct_ToMap(*product, VVGetInt32(args, 1));
    RValue_SetReal(&result, 1);
}

void F_IapPurchaseDetails(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    const BuiltinArgs args(argc, argv);
    const IAPPurchase* purchase = Iap_Purchase(Iap_PurchaseIndexFromValue(args[0]));
    if (purchase == nullptr) return;
    IAPPurchase_ToMap(*purchase, VVGetInt32(args, 1));
    RValue_SetReal(&result, 1);
}

void F_IapDeprecated(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Error_Show("IAP routine has been deprecated", true);
}

} // namespace

// A store that is never available: activation posts status -1, which delivery turns into s_status
// -1.
IapStore Iap_NullStore()
{
    IapStore store;
    store.activate = [] { Iap_PostStatusEvent(-1); };
    return store;
}

IapStore g_IapStore = Iap_NullStore();

// Does not need the map's index, because the instances' events read it through GetIapData.
void Iap_PerformOnInstances(int32_t)
{
    Event_ForEachListed(EVENT_OTHER, kIapEventSubtype, PassCounter_Take(), [](CInstance* instance) {
        PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, kIapEventSubtype);
    });
}

void (*g_IapPerformEvent)(int32_t map) = &Iap_PerformOnInstances;

// Only queues the event, so a store may call this from inside Dispatch without changing the status
// under it.
void Iap_PostStatusEvent(int32_t status)
{
    MutexGuard guard(EventLock());
    s_events.push_back(IapEvent{kIapEventStatus, status, {}});
}

void Iap_PostEvent(int32_t type, const std::string& json)
{
    MutexGuard guard(EventLock());
    s_events.push_back(IapEvent{type, 0, json});
}

int32_t Iap_StoreStatus()
{
    return s_status;
}

// Handles the events in the order they were posted, each with its own map.
void Iap_DeliverEvents()
{
    DsMutex_Lock();
    std::vector<IapEvent> taken;
    {
        MutexGuard guard(EventLock());
        // Swapped out under a short lock. Events posted while these are handled go into the
        // emptied list and wait for the next delivery.
        taken.swap(s_events);
    }
    for (const IapEvent& event : taken) {
        const int32_t map = DsMap_CreateIndex();
        // Comes before the game's event, so that its code sees the new tables and status.
        HandleEvent(event, map);
        s_iapData = map;
        g_IapPerformEvent(map);
        // The map lives only as long as the event, so game code has to copy what it wants to keep.
        DsMap_DestroyIndex(map);
    }
    DsMutex_Unlock();
}

// Returns to the state before activation and drops both queues and the tables. The installed store
// and event function stay.
void Iap_Reset()
{
    s_status = -2;
    s_deferred.clear();
    {
        MutexGuard guard(EventLock());
        s_events.clear();
    }
    s_iapData = -1;
    Iap_ClearTables();
}

void Function_IAP_Register()
{
    Iap_Reset();
    Function_Bind("iap_activate", F_IapActivate);
    Function_Bind("iap_status", F_IapStatus);
    Function_Bind("iap_store_status", F_IapStatus);
    Function_Bind("iap_acquire", F_IapAcquire);
    Function_Bind("iap_consume", F_IapConsume);
    Function_Bind("iap_is_purchased", F_IapIsPurchased);
    Function_Bind("iap_enumerate_products", F_IapEnumerateProducts);
    Function_Bind("iap_restore_all", F_IapRestoreAll);
    Function_Bind("iap_product_details", F_IapProductDetails);
    Function_Bind("iap_purchase_details", F_IapPurchaseDetails);
    for (const char* name : {"iap_event_queue", "iap_product_status", "iap_is_downloaded", "iap_product_files",
                             "iap_files_purchased"})
        Function_Bind(name, F_IapDeprecated);
}
