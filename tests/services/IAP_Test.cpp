// In-app purchases: the product and purchase records and their map forms, the
// request rule by store status, and the events of the null store and of a
// scripted store from product list to purchase and consume.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/Ds_Containers.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "services/IAPProduct_Class.h"
#include "services/IAP_Store.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "MapKeys.h"

namespace {

// Records every delivered event's map and restores the null store afterwards.
struct IapScope {
    BuiltinRegistryScope registry;
    ScopedConsoleCapture output{g_pOutputConsole};
    // The handler lambda captures nothing and reaches the list through this static function. The
    // list outlives every scope, which is why the constructor clears it first.
    static std::vector<std::string>& Events()
    {
        static std::vector<std::string> s_events;
        return s_events;
    }
    IapScope()
    {
        Events().clear();
        // The map is turned into text during delivery, so the tests compare strings and need not
        // look the map up afterwards.
        g_IapPerformEvent = [](int32_t map) { Events().push_back(MapContents(map)); };
    }
    ~IapScope()
    {
        g_IapPerformEvent = &Iap_PerformOnInstances;
        // The null store is back in place before Iap_Reset runs, so the reset no longer meets the
        // callbacks of a scripted store.
        g_IapStore = Iap_NullStore();
        Iap_Reset();
    }
};

// Builds the product list in the form iap_activate reads: a ds_list with one ds_map for each id,
// all priced 1.5. The caller releases the list with DsList_ClearIndex.
int32_t ProductList(std::initializer_list<const char*> ids)
{
    const int32_t list = DsList_CreateIndex();
    for (const char* id : ids) {
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddString(map, "id", id);
        DsMap_AddReal(map, "price", 1.5);
        RValue entry;
        // The entry is the map's number as a plain real, not marked as a nested map. That is why a
        // later test can put arbitrary numbers in the same place.
        RValue_SetReal(&entry, map);
        CDS_List_Add(DsList_FromIndex(list), &entry);
    }
    return list;
}

// Gives the status as text. The tests see -2 before activation, 0 while it is pending, -1 when the
// store turned out unavailable, 1 when it is available and 2 while a purchase is under way.
std::string Status()
{
    return CallAndDescribe("iap_status", {});
}

} // namespace

// Each row fills a product from a ds_map or from JSON, writes it to another map and compares the
// whole text, so an unexpected key fails as surely as a missing one.
TEST(IapRecords, MapAndJsonFormsOfAProduct)
{
    BuiltinRegistryScope registry;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, RValue>> pairs;
        // Chooses the route: null builds the product from pairs, anything else is parsed and pairs
        // stays empty.
        const char* json;
        std::string contents;
    } cases[] = {
        {"a real price is written with two decimals", {{"id", MakeText("gem")}, {"price", MakeReal(0.5)}}, nullptr,
         "id='gem';price='0.50';verified=0"},
        {"a text price is kept as it came", {{"id", MakeText("gem")}, {"price", MakeText("1 coin")}}, nullptr,
         "id='gem';price='1 coin';verified=0"},
        {"itemType stands in for a missing type", {{"id", MakeText("gem")}, {"itemType", MakeText("inapp")}},
         nullptr, "id='gem';type='inapp';verified=0"},
        {"only an id", {{"id", MakeText("gem")}}, nullptr, "id='gem';verified=0"},
        {"JSON takes string members only", {}, R"({"productId":"gem","price":3,"TITLE":"Gem"})",
         "id='gem';title='Gem';verified=0"},
    };
    for (Case& c : cases) {
        IAPProduct product;
        if (c.json != nullptr) {
            json_object* json = json_tokener_parse(c.json);
            // In the JSON row the price 3 is a number and is dropped, while "TITLE" still arrives
            // as title, so case does not matter in member names.
            IAPProduct_FromJson(product, json);
            json_object_put(json);
        } else {
            const int32_t source = DsMap_CreateIndex();
            for (auto& [key, value] : c.pairs) {
                RValue k = MakeText(key);
                CDS_Map_Add(DsMap_FromIndex(source), &k, &value);
                RValue_Release(&k);
                // Releases the row's own value through the reference, so each row can be used just
                // once.
                RValue_Release(&value);
            }
            IAPProduct_FromMap(product, source);
            DsMap_DestroyIndex(source);
        }
        const int32_t out = DsMap_CreateIndex();
        // No expected text contains this key, so IAPProduct_ToMap has to empty the map before it
        // writes.
        DsMap_AddString(out, "stale", "x");
        IAPProduct_ToMap(product, out);
        EXPECT_EQ(MapContents(out), c.contents) << c.name;
        DsMap_DestroyIndex(out);
    }
}

TEST(IapRecords, PurchasesAreFoundByOrderAndInvalidatedByProductAndToken)
{
    // The purchase table is shared state and this test has no IapScope, so it clears the table
    // itself at both ends.
    Iap_ClearTables();
    // Despite its name this holds the order "A1": it finds nothing in the empty table and slot 0
    // once the purchases exist.
    RValue none = MakeText("A1");
    EXPECT_EQ(Iap_PurchaseIndexFromValue(none), -1);
    for (const char* order : {"A1", "A2", "A3"}) {
        IAPPurchase* p = Iap_Purchase(Iap_NewPurchaseSlot());
        p->order = order;
        p->product = "gem";
        // A1 and A3 share product and token, and A2 differs in the token alone. Invalidating gem
        // with "tok" therefore empties slots 0 and 2, while slot 1 keeps its place.
        p->token = std::string(order) == "A2" ? "other" : "tok";
    }
    EXPECT_EQ(Iap_PurchaseIndexFromValue(none), 0);
    RValue_Release(&none);
    Iap_InvalidatePurchases("gem", "tok");
    EXPECT_EQ(Iap_Purchase(0), nullptr);
    EXPECT_NE(Iap_Purchase(1), nullptr);
    EXPECT_EQ(Iap_Purchase(2), nullptr);
    // A null token is no wildcard: A2 has the right product but the token "other", and it stays.
    Iap_InvalidatePurchases("gem", nullptr);
    EXPECT_NE(Iap_Purchase(1), nullptr);
    EXPECT_EQ(Iap_NewPurchaseSlot(), 0);  // the first empty slot is taken again
    Iap_ClearTables();
}

// Follows the status from -2 through 0 to -1. The null store's answer takes effect when events are
// delivered, not inside iap_activate, which leaves room for the second activation to be deferred.
TEST(IapNullStore, ActivationEndsNotAvailableAndOtherRequestsAreRefused)
{
    IapScope scope;
    EXPECT_EQ(Status(), "-2");
    const int32_t list = ProductList({"gem", "coin"});
    CallBuiltin("iap_activate", {MakeReal(list)});
    EXPECT_EQ(Status(), "0");
    CallBuiltin("iap_activate", {MakeReal(list)});
    EXPECT_EQ(scope.output.Text(), "BILLING: Request deferred, store isn't available right now\n");
    Iap_DeliverEvents();
    EXPECT_EQ(Status(), "-1");
    EXPECT_EQ(IapScope::Events(), (std::vector<std::string>{"status=-1;type=0"}));

    // Drops the deferral line, so the next comparison sees only what iap_acquire prints.
    scope.output.console.text.clear();
    // The 0 does not show a refusal, since the first purchase in the scripted store returns 0 as
    // well; the console line does.
    EXPECT_EQ(CallAndDescribe("iap_acquire", {MakeText("coin"), MakeText("payload")}), "0");
    EXPECT_EQ(scope.output.Text(), "BILLING: Request ignored; Store is not available\n");
    EXPECT_EQ(CallAndDescribe("iap_is_purchased", {MakeText("coin")}), "0");
    Iap_DeliverEvents();  // the deferred activation never runs: no more events
    EXPECT_EQ(IapScope::Events().size(), 1u);
    DsList_ClearIndex(list);
}

// The game's product list, or a store's product table, may name a map by any
// number: one past the integer range is held at its end, a map there is none
// and the product has no values; one below it is skipped; not a number is 0.
TEST(IapNullStore, ProductEntriesOfAnyNumberAreHeldWithinTheRange)
{
    IapScope scope;
    const int32_t list = ProductList({"gem"});
    for (double number : {double(NAN), -double(INFINITY), double(INFINITY), -1e20, 1e20}) {
        RValue entry;
        RValue_SetReal(&entry, number);
        // Inserting at the front reverses the order: 1e20, -1e20, inf, -inf, not a number, gem.
        // With the two negative ones skipped, four remain and the gem is at index 3.
        CDS_List_Insert(DsList_FromIndex(list), 0, &entry);
    }
    CallBuiltin("iap_activate", {MakeReal(list)});
    const int32_t ids = DsList_CreateIndex();
    CallBuiltin("iap_enumerate_products", {MakeReal(ids)});
    // Used again after the second activation, so the list behind it must stay in place until then;
    // CDS_List_Clear below empties it without replacing it.
    const CDS_List* found = DsList_FromIndex(ids);
    ASSERT_EQ(CDS_List_Size(found), 4) << "1e20, inf, not a number (map 0) and the gem";
    EXPECT_EQ(DescribeValue(*CDS_List_Get(found, 0)), "''");
    // Index 2 is not compared: it comes from map 0, and its contents depend on whether such a map
    // exists.
    EXPECT_EQ(DescribeValue(*CDS_List_Get(found, 1)), "''");
    EXPECT_EQ(DescribeValue(*CDS_List_Get(found, 3)), "'gem'");
    DsList_ClearIndex(list);

    // Without the reset the first activation would still be pending and the next one would be
    // deferred.
    Iap_Reset();
    CallBuiltin("iap_activate", {MakeText(R"({"far":1e20,"below":-1e20})")});
    CDS_List_Clear(DsList_FromIndex(ids));
    CallBuiltin("iap_enumerate_products", {MakeReal(ids)});
    // Both JSON members count as products, although -1e20 was skipped as a list entry.
    EXPECT_EQ(CDS_List_Size(found), 2);
    DsList_ClearIndex(ids);
}

// Each store callback answers by posting an event, and the game's view changes when
// Iap_DeliverEvents runs. The test therefore checks the state before and after deliveries.
TEST(IapScriptedStore, PurchaseFlowFromProductListToConsume)
{
    IapScope scope;
    static std::vector<std::string> calls;
    calls.clear();
    IapStore store;
    // The event's 0 means success and turns the status into 1 once delivered.
    store.activate = [] { Iap_PostStatusEvent(0); };
    store.requestProductDetails = [](const char* product) {
        calls.push_back(std::string("details ") + product);
        Iap_PostEvent(kIapEventProduct,
                      std::string(R"({"productId":")") + product + R"(","title":"Shield","price":"0.99"})");
    };
    // The index has to come back as purchaseIndex in the answer, which ties the event to the
    // purchase that asked for it.
    store.purchase = [](const char* product, const char* payload, int32_t index) {
        calls.push_back(std::string("buy ") + product + " " + payload + " " + std::to_string(index));
        Iap_PostEvent(kIapEventPurchase, std::string(R"({"productId":")") + product +
                                             R"(","orderId":"O-7","purchaseState":0,"purchaseToken":"T",)"
                                             R"("purchaseTime":1234.9,"response":0,"purchaseIndex":)" +
                                             std::to_string(index) + "}");
    };
    store.consume = [](const char* product) {
        calls.push_back(std::string("consume ") + product);
        // Product and token repeat those of the purchase event, as purchases are invalidated by
        // the two together. The text "TRUE" is delivered as consumed=1.
        Iap_PostEvent(kIapEventConsume, std::string(R"({"productId":")") + product +
                                            R"(","token":"T","consumed":"TRUE"})");
    };
    g_IapStore = store;

    // The keys are the product ids. The number -1 names no map, yet ammo is still counted among
    // the two products below.
    CallBuiltin("iap_activate", {MakeText(R"({"shield":{"price":2},"ammo":-1})")});
    Iap_DeliverEvents();
    EXPECT_EQ(Status(), "1");
    const int32_t list = DsList_CreateIndex();
    CallBuiltin("iap_enumerate_products", {MakeReal(list)});
    EXPECT_EQ(CDS_List_Size(DsList_FromIndex(list)), 2);

    const int32_t details = DsMap_CreateIndex();
    EXPECT_EQ(CallAndDescribe("iap_product_details", {MakeText("shield"), MakeReal(details)}), "1");
    // Until the store's answer is delivered these are the game's own figures: price 2 written as
    // '2.00', and not verified.
    EXPECT_EQ(MapContents(details), "id='shield';price='2.00';verified=0");
    Iap_DeliverEvents();
    CallBuiltin("iap_product_details", {MakeText("shield"), MakeReal(details)});
    EXPECT_EQ(MapContents(details), "id='shield';price='0.99';title='Shield';verified=1");

    EXPECT_EQ(CallAndDescribe("iap_acquire", {MakeText("shield"), MakeText("dev")}), "0");
    EXPECT_EQ(Status(), "2");
    Iap_DeliverEvents();
    EXPECT_EQ(CallAndDescribe("iap_is_purchased", {MakeText("shield")}), "1");
    EXPECT_EQ(CallAndDescribe("iap_purchase_details", {MakeText("O-7"), MakeReal(details)}), "1");
    // The time 1234.9 is cut to 1234, not rounded. The payload is empty because the event carries
    // none, although "dev" was passed to the store.
    EXPECT_EQ(MapContents(details), "order='O-7';payload='';product='shield';receipt='';response=0;status=0;"
                                    "time=1234;token='T'");

    CallBuiltin("iap_consume", {MakeText("shield")});
    Iap_DeliverEvents();
    EXPECT_EQ(CallAndDescribe("iap_is_purchased", {MakeText("shield")}), "0");
    // ammo is listed as a product but never reaches the store's callbacks.
    EXPECT_EQ(calls, (std::vector<std::string>{"details shield", "buy shield dev 0", "consume shield"}));
    EXPECT_EQ(IapScope::Events(), (std::vector<std::string>{
                                       "status=0;type=0",
                                       "index=0;product='shield';type=1",
                                       "index=0;response=0;type=2",
                                       "consumed=1;product='shield';type=3",
                                   }));
    EXPECT_NE(scope.output.Text().find("BILLING(R): Product shield has been consumed\n"), std::string::npos);
    DsMap_DestroyIndex(details);
    DsList_ClearIndex(list);
}

// The captured errors let the test go on to the next routine after each one that would end the
// game.
TEST(IapBuiltins, DeprecatedRoutinesEndTheGame)
{
    IapScope scope;
    ErrorCapture errors;
    for (const char* name : {"iap_event_queue", "iap_product_status", "iap_is_downloaded", "iap_product_files",
                             "iap_files_purchased"}) {
        CallBuiltin(name, {MakeReal(0), MakeReal(0)});
        EXPECT_NE(errors.Take().find("IAP routine has been deprecated"), std::string::npos) << name;
    }
    // No list is created in this test, so 999 names none and the error is about the missing list,
    // not deprecation.
    CallBuiltin("iap_enumerate_products", {MakeReal(999)});
    EXPECT_NE(errors.Take().find("Data structure with index does not exist."), std::string::npos);
}
