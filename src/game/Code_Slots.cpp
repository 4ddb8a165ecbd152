// Code-table entries whose owner is not known yet: object events and rooms'
// instance creation code that the game data refers to by index only. Each
// keeps its index; it moves to its object's or room's file under its own name
// once that is known.
#include "game/Game_Code.h"

void fsl_Object_slot_531(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_532(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_533(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_534(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_535(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_536(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_537(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_538(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_539(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_540(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_541(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_542(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_543(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_544(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_545(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_546(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_547(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_548(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_549(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_550(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_551(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_552(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_553(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_554(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_555(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_556(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_557(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_558(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_559(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_560(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_561(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_562(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_563(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_564(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_565(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_566(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_567(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_568(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_569(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_584(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_585(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_586(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_587(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_588(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_589(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_590(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_591(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_592(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_593(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_594(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_595(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_596(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_597(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_598(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_599(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_600(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_601(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_602(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_603(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_604(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_605(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_606(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_607(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_608(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_609(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_610(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_611(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_612(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_613(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_614(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_615(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_616(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_617(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_618(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_619(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_620(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_621(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_622(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_623(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_624(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_625(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_651_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_652_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_653_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_654_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_655_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_656_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_657_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_658_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_659_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_660_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_661_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_662_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_663_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_664_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_665_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_666_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_667_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_668_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_669_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_670_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_671_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_672_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_673_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_674_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_675_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_676_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_677_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_678_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_679_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_680_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_681_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_683_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_684_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_685_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_686_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_687_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_688_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_689_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_690_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_691_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_692_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_693_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_694_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_695_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_696_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_697_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_698_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_699_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_700_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_701_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_702_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_703_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_704_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_705_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_706_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_707_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_708_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_709_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_710_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_711_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_712_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_713_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_714_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_715_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_716_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_717_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_718_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_719_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_720_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_721_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_722_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_723_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_724_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_725_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_726_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_727_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_728_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_729_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_730_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_731_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_732_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_733_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_734_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_735_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_736_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_737_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_738_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_739_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_740_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_741_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_742_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_743_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_744_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_745_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_746_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_747_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_748_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_749_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_750_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_751_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_752_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_753_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_754_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_755_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_756_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_757_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_758_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_759_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_760_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_761_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_762_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_763_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_764_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_765_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_766_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_767_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_768_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_769_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_770_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_771_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_772_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_773_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_774_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_775_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_776_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_777_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_778_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_779_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_780_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_781_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_782_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_783_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_784_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_785_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_786_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_787_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_788_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_789_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_790_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_791_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_792_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_793_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_794_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_795_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_796_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_797_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_798_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_799_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_800_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_801_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_802_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_803_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_804_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_805_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_806_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_807_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_808_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_809_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_810_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_811_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_812_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_813_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_814_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_815_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_816_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_817_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_818_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_819_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_820_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_821_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_822_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_823_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_824_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_825_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_826_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_827_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_828_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_829_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_830_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_831_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_832_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_833_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_834_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_835_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_836_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_837_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_838_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_839_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_840_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_841_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_842_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_843_Create(CInstance* self, CInstance* other)
{
}

void fsl_RoomCC_slot_844_Create(CInstance* self, CInstance* other)
{
}
