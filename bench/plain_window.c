/* The floor for start-up: a plain SDL2 window of the game's start size (the 240 x 320 screen
 * zoomed twice) that shows one picture and waits to be ended. bench/startup.py times it beside
 * the game. Built by the script: cc plain_window.c $(pkg-config --cflags --libs sdl2) */
#include <SDL.h>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    /* As the game: the window's picture kept in memory, not through a renderer. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 480, 640,
                                          SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    /* Not one colour, or the script would take it for a blank window: two halves. */
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0x20, 0x60, 0xC0));
    SDL_Rect lower = {0, 320, 480, 320};
    SDL_FillRect(surface, &lower, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
