/* The packed game data, embedded in the executable as it is. */
    .section .rodata
    .balign 16
    .globl g_GameDataBegin
    .globl g_GameDataEnd
g_GameDataBegin:
    .incbin ORBIT_GAMEDATA_FILE
g_GameDataEnd:
    .section .note.GNU-stack,"",@progbits
