/* The packed game data, embedded in the executable as it is, and the game's
   runner options in options.ini's form, which the runner reads under an
   options.ini beside the executable. */
    .section .rodata
    .balign 16
    .globl g_GameDataBegin
    .globl g_GameDataEnd
g_GameDataBegin:
    .incbin ORBIT_GAMEDATA_FILE
g_GameDataEnd:
    .globl g_GameOptionsBegin
    .globl g_GameOptionsEnd
g_GameOptionsBegin:
    .incbin ORBIT_GAME_OPTIONS_FILE
g_GameOptionsEnd:
    .section .note.GNU-stack,"",@progbits
