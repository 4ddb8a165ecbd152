/*
 * Keeps the global tables of store products and purchases and moves their records between JSON
 * objects, ds maps and C++ structs. The readers set just the fields they find, so a record can be
 * filled in steps, while the map writers clear the target first. A table index is the handle
 * passed around: lookups give an index or -1, and Iap_Product and Iap_Purchase turn it into a
 * pointer, null for a bad index or an empty slot. Invalidating a purchase empties its slot without
 * moving the others, and Iap_NewPurchaseSlot fills the first empty one.
 */
#include "services/IAPProduct_Class.h"

#include <json-c/json.h>
#include <strings.h>

#include <cstdio>

#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"

std::vector<std::unique_ptr<IAPProduct>> g_IapProducts;
std::vector<std::unique_ptr<IAPPurchase>> g_IapPurchases;

namespace {

// The text of a string value with at least one character, else null.
const char* NonEmptyText(const RValue* value)
{
    // Null is accepted so that the answer of MapFindValue can be passed straight in, key found or
    // not.
    if (value == nullptr || RValue_Kind(value) != VALUE_STRING) return nullptr;
    const char* text = RValue_GetStringPtr(value);
    return text != nullptr && text[0] != '\0' ? text : nullptr;
}

// The pointer returned refers to the value inside the map's own entry: use it before the map
// changes, and do not release it.
const RValue* MapFindValue(int32_t map, const char* key)
{
    RValue k;
    RValue_MakeString(&k, key);
    // A product list may name a map that is gone: it has no values.
    const CDS_Map* found = DsMap_FromIndex(map);
    const CDS_MapEntry* entry = found != nullptr ? CDS_Map_Find(found, &k) : nullptr;
    // Only the temporary key is released; the entry found belongs to the map and stays usable.
    RValue_Release(&k);
    return entry != nullptr ? &entry->value : nullptr;
}

// A number as an index into a table of `size` entries, or -1 where it names
// none (a far number or not a number is never converted).
int32_t IndexIn(double number, size_t size)
{
    // With size 3, 2.7 gives 2 and 3 gives -1. The test runs on the number before conversion, so
    // -0.5 gives -1 instead of being cut to 0.
    return number >= 0 && number < double(size) ? int32_t(number) : -1;
}

const char* TextOrEmpty(const std::optional<std::string>& text)
{
    return text ? text->c_str() : "";
}

} // namespace

// The verified mark is not copied, so the target keeps its own. A field unset in the source
// becomes unset in the target.
void IAPProduct_CopyFrom(IAPProduct& to, const IAPProduct& from)
{
    to.id = from.id;
    to.title = from.title;
    to.description = from.description;
    to.price = from.price;
    to.type = from.type;
}

void IAPPurchase_CopyFrom(IAPPurchase& to, const IAPPurchase& from)
{
    to = from;
}

void IAPProduct_FromJson(IAPProduct& product, json_object* object)
{
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return;
    json_object_object_foreach(object, key, value) {
        // Values that are not strings are passed over, so a price given as a JSON number leaves
        // product.price as it was. Keys match in any letter case.
        if (!json_object_is_type(value, json_type_string)) continue;
        const char* text = json_object_get_string(value);
        if (strcasecmp(key, "productId") == 0) product.id = text;
        else if (strcasecmp(key, "title") == 0) product.title = text;
        else if (strcasecmp(key, "price") == 0) product.price = text;
        else if (strcasecmp(key, "description") == 0) product.description = text;
        else if (strcasecmp(key, "type") == 0) product.type = text;
    }
}

// Fills the fields present and returns purchaseIndex, or -1 when the object has none or is not a
// JSON object.
int32_t IAPPurchase_FromJson(IAPPurchase& purchase, json_object* object)
{
    int32_t index = -1;
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return index;
    json_object_object_foreach(object, key, value) {
        // json-c renders other kinds as text, so an orderId of 123 is stored as "123". A JSON null
        // gives a null pointer, which is stored as an empty text.
        const char* text = json_object_get_string(value);
        if (text == nullptr) text = "";
        if (strcasecmp(key, "orderId") == 0) purchase.order = text;
        else if (strcasecmp(key, "productId") == 0) purchase.product = text;
        else if (strcasecmp(key, "purchaseState") == 0) purchase.status = json_object_get_int(value);
        else if (strcasecmp(key, "purchaseTime") == 0) purchase.time = int32_t(json_object_get_double(value));
        else if (strcasecmp(key, "purchaseToken") == 0) purchase.token = text;
        else if (strcasecmp(key, "response") == 0) purchase.response = json_object_get_int(value);
        else if (strcasecmp(key, "developerPayload") == 0) purchase.payload = text;
        else if (strcasecmp(key, "receipt") == 0) purchase.receipt = text;
        else if (strcasecmp(key, "purchaseIndex") == 0) index = json_object_get_int(value);
    }
    return index;
}

// Missing or empty texts leave the product's fields unchanged; price is the exception, as an empty
// text does replace it.
void IAPProduct_FromMap(IAPProduct& product, int32_t map)
{
    if (const char* text = NonEmptyText(MapFindValue(map, "id"))) product.id = text;
    if (const char* text = NonEmptyText(MapFindValue(map, "title"))) product.title = text;
    if (const char* text = NonEmptyText(MapFindValue(map, "description"))) product.description = text;
    if (const RValue* price = MapFindValue(map, "price")) {
        if (RValue_Kind(price) == VALUE_REAL) {
            // A price of 1.5 becomes "1.50". The largest double needs 309 digits before the point,
            // so 512 characters hold any value.
            char text[512];
            std::snprintf(text, sizeof text, "%.2f", price->val);
            product.price = text;
        } else if (RValue_Kind(price) == VALUE_STRING) {
            const char* text = RValue_GetStringPtr(price);
            product.price = text != nullptr ? text : "";
        }
    }
    // itemType counts only when type is missing, empty or not a text.
    if (const char* text = NonEmptyText(MapFindValue(map, "type"))) product.type = text;
    else if (const char* item = NonEmptyText(MapFindValue(map, "itemType"))) product.type = item;
}

// An unset id is written as an empty text, but other unset texts get no key, so scripts should
// test for those keys. Clearing first removes keys left from earlier use.
void IAPProduct_ToMap(const IAPProduct& product, int32_t map)
{
    DsMap_ClearIndex(map);
    DsMap_AddString(map, "id", TextOrEmpty(product.id));
    if (product.title) DsMap_AddString(map, "title", product.title->c_str());
    if (product.description) DsMap_AddString(map, "description", product.description->c_str());
    if (product.price) DsMap_AddString(map, "price", product.price->c_str());
    if (product.type) DsMap_AddString(map, "type", product.type->c_str());
    DsMap_AddReal(map, "verified", product.verified ? 1 : 0);
}

// Here unset texts are written as empty ones, so all eight keys are added each time.
void IAPPurchase_ToMap(const IAPPurchase& purchase, int32_t map)
{
    DsMap_ClearIndex(map);
    DsMap_AddString(map, "product", TextOrEmpty(purchase.product));
    DsMap_AddString(map, "order", TextOrEmpty(purchase.order));
    DsMap_AddString(map, "receipt", TextOrEmpty(purchase.receipt));
    DsMap_AddString(map, "payload", TextOrEmpty(purchase.payload));
    DsMap_AddString(map, "token", TextOrEmpty(purchase.token));
    DsMap_AddReal(map, "status", purchase.status);
    DsMap_AddReal(map, "time", purchase.time);
    DsMap_AddReal(map, "response", purchase.response);
}

// The table keeps ownership: the pointer is good only until the slot is reset or the tables are
// cleared.
IAPProduct* Iap_Product(int32_t index)
{
    return index >= 0 && size_t(index) < g_IapProducts.size() ? g_IapProducts[size_t(index)].get() : nullptr;
}

IAPPurchase* Iap_Purchase(int32_t index)
{
    return index >= 0 && size_t(index) < g_IapPurchases.size() ? g_IapPurchases[size_t(index)].get() : nullptr;
}

// A number is taken as an index and may name an empty slot; a text is compared with the ids, and
// the first match wins.
int32_t Iap_ProductIndexFromValue(const RValue& value)
{
    if (RValue_Kind(&value) == VALUE_REAL) return IndexIn(value.val, g_IapProducts.size());
    const char* text = RValue_GetStringPtr(&value);
    if (text == nullptr) return -1;
    for (size_t i = 0; i < g_IapProducts.size(); ++i)
        if (g_IapProducts[i] && g_IapProducts[i]->id && *g_IapProducts[i]->id == text) return int32_t(i);
    return -1;
}

int32_t Iap_PurchaseIndexFromValue(const RValue& value)
{
    if (RValue_Kind(&value) == VALUE_REAL) return IndexIn(value.val, g_IapPurchases.size());
    // Empty text is refused because a new slot starts with an empty order and would otherwise
    // match it.
    const char* text = NonEmptyText(&value);
    if (text == nullptr) return -1;
    for (size_t i = 0; i < g_IapPurchases.size(); ++i)
        if (g_IapPurchases[i] && g_IapPurchases[i]->order && *g_IapPurchases[i]->order == text) return int32_t(i);
    return -1;
}

// Returns the first purchase of the product whose status is 0, passing over empty slots.
int32_t Iap_FindPurchasedByProduct(const char* product)
{
    if (product == nullptr) return -1;
    for (size_t i = 0; i < g_IapPurchases.size(); ++i) {
        const IAPPurchase* p = g_IapPurchases[i].get();
        if (p != nullptr && p->product && *p->product == product && p->status == 0) return int32_t(i);
    }
    return -1;
}

int32_t Iap_NewPurchaseSlot()
{
    // With slots used, empty, used, the new purchase gets index 1; with three used slots the table
    // grows and it gets 3.
    size_t slot = 0;
    while (slot < g_IapPurchases.size() && g_IapPurchases[slot]) ++slot;
    if (slot == g_IapPurchases.size()) g_IapPurchases.emplace_back();
    auto purchase = std::make_unique<IAPPurchase>();
    purchase->order = purchase->product = purchase->receipt = purchase->token = purchase->payload = "";
    // Since this is not 0, Iap_FindPurchasedByProduct skips the purchase until its status is
    // changed.
    purchase->status = -2;
    g_IapPurchases[slot] = std::move(purchase);
    return int32_t(slot);
}

// Product and token must both match, and the loop goes on after a match, so duplicates go too.
// Slots are reset rather than erased to keep later indices valid.
void Iap_InvalidatePurchases(const char* product, const char* token)
{
    if (product == nullptr || token == nullptr) return;
    for (size_t i = 0; i < g_IapPurchases.size(); ++i) {
        const IAPPurchase* p = g_IapPurchases[i].get();
        if (p == nullptr || !p->product || !p->token || *p->product != product || *p->token != token) continue;
        g_pOutputConsole->Output("BILLING(R): Invalidating purchase %d\n", int(i));
        g_IapPurchases[i].reset();
    }
}

// Destroys all records; indices and pointers obtained earlier no longer count.
void Iap_ClearTables()
{
    g_IapProducts.clear();
    g_IapPurchases.clear();
}
