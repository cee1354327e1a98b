#!/usr/bin/python3
"""Writes assets/scenes/Menu4.json and assets/scenes/Menu4_Halloween.json, the game-icon menu and its Halloween
variant, from one layout. Run from the repository root: /usr/bin/python3 menus/menu/tools/make_menu_scenes.py

Layout (design units, origin at the screen centre, y up, 2208 x 1242 visible):
- the icon strip: 23 icons of 340 in a zigzag, a column every 330, from x = -800; the strip scrolls from 0 (the
  first icons) to the far end where the last icon stands at x = -300;
- behind it three hill layers that follow the strip more slowly (ParallaxEffect), clouds drifting left;
- the settings and more-games buttons top left, the sticker of the day and the album top right;
- the shared curtain.
"""
import json
import os

ICONS = ["Puzzle", "Balloons", "HotAirBalloons", "Soup", "Memotest", "Drum", "LetterBoxes", "Sizes", "Challenge",
         "Draw", "Bees", "Cars", "Differences", "ZoredIvi", "Titeres", "Recycle", "EmotionsMatch", "ClothesMatch",
         "AnimalSounds", "BodyParts", "OceanCleaning", "Labyrinth1", "TimedMemotest"]
ICON_SIZE = 340
FIRST_X = -800
COLUMN = 330
ROWS = (120, -250)
# Icons whose game has no voices in these languages (their words fall back to English).
ENGLISH_ONLY = {"Soup": ["ar", "ru"], "LetterBoxes": ["ar", "ru"]}
STRIP = "Canvas/ScrollView/ContentView"


def icon_pos(i):
    return [FIRST_X + i * COLUMN, ROWS[i % 2]]


def sprite(path, layer="Background", order=0, **extra):
    c = {"type": "SpriteRenderer", "sprite": {"sprite": path}, "sortingLayerName": layer, "sortingOrder": order}
    c.update(extra)
    return c


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0]}


def image(path=None, raycast=False, color=None, preserve=True):
    c = {"type": "Image", "raycastTarget": raycast}
    if path:
        c["sprite"] = {"sprite": path}
        c["preserveAspect"] = preserve
    if color:
        c["color"] = color
    return c


def click(method, component="MenuIconosController", target="Controller"):
    return {"target": target, "component": component, "method": method}


def hud_button(name, pos, size, picture, method, anchor, extra_components=(), children=(), component=None,
               target=None):
    on_click = click(method) if component is None else click(method, component, target)
    return {"name": name, "components": [rect(pos, size, anchor), image(picture, raycast=True),
                                         {"type": "Button", "transition": 2, "pressedScale": 0.9,
                                          "onClick": [on_click]}] + list(extra_components),
            "children": list(children)}


def icon(i, name):
    children = []
    comps = [rect(icon_pos(i), (ICON_SIZE, ICON_SIZE)), image("menu/icons/" + name),
             {"type": "GameIconButton", "Button": {"ref": f"{STRIP}/{name}/Button", "component": "Button"}}]
    if name in ENGLISH_ONLY:
        children.append({"name": "EnglishBadge", "components": [
            rect((-46, -40), (130, 110), anchor=(1, 1)), image("menu/badge_english"),
            {"type": "EnglishIcon", "ExcludedLanguages": ENGLISH_ONLY[name]}]})
    if name == "Labyrinth1":
        comps += [{"type": "Labyrinth", "Player": {"ref": f"{STRIP}/{name}/Player"}},
                  {"type": "Animator", "controller": "animations/menu/Labyrinth1Icon"}]
        children.append({"name": "Player", "components": [
            rect((-90, 0), (110, 110)), image("menu/labyrinth_player"),
            {"type": "Animator", "controller": "animations/menu/LabyrinthPlayer"}]})
    if name == ICONS[-1]:
        children.append({"name": "NewBadge", "rotation": 12, "components": [
            rect((-20, -24), (220, 88), anchor=(1, 1)), image("gameMode/newGame/nuevo"),
            {"type": "NewGameIcon", "Icon": {"ref": f"{STRIP}/{name}/NewBadge", "component": "Image"}},
            {"type": "Animator", "controller": "animations/menu/NewGameIcon"}]})
    # The tap area covers the icon and tints the icon's picture while pressed.
    children.append({"name": "Button", "components": [
        stretch(), image(color="#FFFFFF00", raycast=True),
        {"type": "Button", "transition": 1, "targetGraphic": {"ref": f"{STRIP}/{name}", "component": "Image"}}]})
    return {"name": name, "components": comps, "children": children}


def tiles(name, path, y, order, count=2, width=6000, start=-1304):
    return [{"name": f"{name}{k + 1}", "position": [start + width / 2 + k * width, y, 0],
             "components": [sprite(path, order=order)]} for k in range(count)]


def decor(name, path, pos, order, scale=None, components=()):
    node = {"name": name, "position": list(pos) + [0], "components": [sprite(path, order=order)] + list(components)}
    if scale:
        node["scale"] = scale
    return node


def landscape(halloween):
    front = tiles("Tile", "menu/hills_front", -411, 6)
    front += [decor("Bush1", "menu/bush", (-560, -470), 7), decor("Flower1", "menu/flower", (300, -520), 7),
              decor("Mushroom1", "menu/mushroom", (1400, -500), 7), decor("Bush2", "menu/bush", (2600, -480), 7),
              decor("Flower2", "menu/flower", (3500, -530), 7), decor("Mushroom2", "menu/mushroom", (4300, -500), 7),
              decor("Bush3", "menu/bush", (5300, -470), 7), decor("Flower3", "menu/flower", (6200, -520), 7)]
    middle = tiles("Tile", "menu/hills_middle", -300, 5)
    middle += [decor("Tree1", "menu/tree1", (-900, -80), 5, scale=0.8), decor("Tree2", "menu/tree2", (700, -60), 5,
                                                                                      scale=0.7),
               decor("Tree3", "menu/tree1", (1900, -90), 5, scale=0.75), decor("House", "menu/house", (3400, -60), 5)]
    back = tiles("Tile", "menu/hills_back", -230, 4)
    back += [decor("Tree1", "menu/tree2", (-300, 60), 4, scale=0.5), decor("Tree2", "menu/tree1", (1200, 40), 4,
                                                                                   scale=0.5),
             decor("Tree3", "menu/tree2", (2400, 70), 4, scale=0.45)]
    if halloween:
        front += [decor(f"Pumpkin{k + 1}", "campaigns/halloween/pumpkin", (x, -470), 8, scale=0.8,
                        components=[{"type": "HalloweenAddOn"}]) for k, x in enumerate((-300, 1700, 3900, 5900))]
        middle += [decor("Ghost", "campaigns/halloween/ghost", (2600, 120), 6, scale=0.9,
                         components=[{"type": "HalloweenAddOn"}])]
    else:
        front += [decor("EasterEgg", "campaigns/easter/menu_icon", (2000, -470), 8,
                        components=[{"type": "EasterEggMenuIcon"}])]
    return {"name": "Landscape", "children": [
        {"name": "HillsBack", "children": back},
        {"name": "HillsMiddle", "children": middle},
        {"name": "HillsFront", "children": front}]}


def scene(halloween):
    objects = [
        {"name": "Background", "components": [sprite("menu/background", order=0)]},
    ]
    for k, (x, y, speed, pic) in enumerate([(-700, 470, -0.5, "menu/cloud1"), (100, 380, -0.35, "menu/cloud2"),
                                            (800, 500, -0.6, "menu/cloud3"), (1500, 420, -0.4, "menu/cloud4")]):
        objects.append({"name": f"Cloud{k + 1}", "position": [x, y, 0],
                        "components": [sprite(pic, order=2), {"type": "IntroCloudMovement", "Speed": speed}]})
    if halloween:
        for k, (x, y) in enumerate([(-300, 330), (420, 470), (950, 300)]):
            objects.append({"name": f"Bat{k + 1}", "position": [x, y, 0], "scale": 0.7,
                            "components": [sprite("campaigns/halloween/bat", order=3), {"type": "HalloweenAddOn"}]})
        objects.append({"name": "Web", "position": [-1010, 520, 0],
                        "components": [sprite("campaigns/halloween/web", order=3), {"type": "HalloweenAddOn"}]})
    objects.append(landscape(halloween))
    objects.append({"name": "Parallax", "components": [{
        "type": "ParallaxEffect", "FrontLayer": {"ref": STRIP},
        "Layers": [{"ref": "Landscape/HillsFront"}, {"ref": "Landscape/HillsMiddle"}, {"ref": "Landscape/HillsBack"}],
        "ParallaxFactor": 1.25}]})

    controller = {"type": "MenuIconosController",
                  "SettingsButton": {"ref": "Canvas/Settings", "component": "Button"},
                  "StickersButton": {"ref": "Canvas/StickersAlbum", "component": "Button"},
                  "StickerOfTheDayButton": {"ref": "Canvas/StickerOfTheDay", "component": "Button"},
                  "StickerNotification": {"ref": "Canvas/StickersAlbum/Notification", "component": "Image"},
                  "MoreGamesButton": {"ref": "Canvas/MoreGames", "component": "MoreGamesButtonController"}}
    for name in ICONS:
        controller[name] = {"ref": f"{STRIP}/{name}", "component": "GameIconButton"}
    controller["ContentView"] = {"ref": STRIP}
    controller["Courtain"] = {"ref": "Courtain"}
    objects.append({"name": "Controller", "components": [controller]})

    strip_width = (len(ICONS) - 1) * COLUMN + ICON_SIZE + 2 * 1104
    content = {"name": "ContentView", "components": [rect((0, 0), (strip_width, 1242), pivot=(0.5, 0.5))],
               "children": [icon(i, n) for i, n in enumerate(ICONS)]}
    scroll = {"name": "ScrollView", "components": [
        stretch(), image(color="#FFFFFF00", raycast=True),
        {"type": "ScrollRect", "content": {"ref": STRIP, "component": "RectTransform"},
         "viewport": {"ref": "Canvas/ScrollView", "component": "RectTransform"},
         "horizontal": True, "vertical": False, "inertia": True, "decelerationRate": 0.135}],
        "children": [content]}

    settings = hud_button("Settings", (130, -120), (180, 180), "ui/buttons/settings", "Settings_Clicked", (0, 1))
    more = {"name": "MoreGames", "components": [
        rect((340, -120), (180, 180), anchor=(0, 1)),
        {"type": "Canvas", "overrideSorting": True, "sortingLayerName": "Effects", "sortingOrder": 0},
        image(color="#FFFFFF00", raycast=True),
        {"type": "Button", "transition": 2, "pressedScale": 0.9,
         "onClick": [click("Button_Clicked", "MoreGamesButtonController", "Canvas/MoreGames")]},
        {"type": "MoreGamesButtonController", "Canvas": {"ref": "Canvas/MoreGames", "component": "Canvas"},
         "ButtonImages": [{"sprite": "ui/buttons/more_games"}],
         "SpriteRenderer": {"ref": "Canvas/MoreGames/Face", "component": "SpriteRenderer"},
         "Notification": {"ref": "Canvas/MoreGames/Notification", "component": "SpriteRenderer"}}],
        "children": [
            {"name": "Face", "components": [rect((0, 0), (160, 160)),
                                            sprite("ui/buttons/more_games", layer="Effects", order=10)]},
            {"name": "Notification", "components": [rect((62, 62), (60, 60)),
                                                    sprite("menu/notification", layer="Effects", order=11)]}]}
    stars = {"name": "Stars", "components": [rect((0, 0), (10, 10)), {
        "type": "ParticleSystem", "duration": 1, "looping": False, "playOnAwake": False,
        "startLifetime": [0.6, 1.1], "startSpeed": [180, 420], "startSize": [24, 48], "startRotation": [0, 360],
        "rotationSpeed": [-200, 200], "startColor": ["#FFE066", "#FFFFFF"], "gravity": 0, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 24}], "shape": {"type": "circle", "radius": 60},
        "sizeOverLifetime": {"start": 1, "end": 0.2}, "sprite": {"sprite": "particles/star"},
        "sortingLayerName": "Effects", "sortingOrder": 5}]}
    sticker_of_the_day = hud_button(
        "StickerOfTheDay", (-340, -120), (190, 190), "ui/buttons/sticker_of_the_day", "StickerOfTheDay_Clicked",
        (1, 1), extra_components=[
            {"type": "StickerOfTheDayButton", "StarsEffect": {"ref": "Canvas/StickerOfTheDay/Stars",
                                                              "component": "ParticleSystem"}},
            {"type": "Animator", "controller": "animations/progress/StickerOfTheDayButton"}],
        children=[stars])
    album = hud_button("StickersAlbum", (-130, -120), (190, 190), "ui/buttons/album", "Stickers_Clicked", (1, 1),
                       children=[{"name": "Notification", "components": [
                           rect((-30, -30), (64, 64), anchor=(1, 1)), image("menu/notification")]}])
    objects.append({"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "sortingLayerName": "Default", "sortingOrder": 0, "referenceResolution": [2208, 1242]}],
        "children": [scroll, settings, more, sticker_of_the_day, album]})
    objects.append({"name": "Courtain", "instance": "prefab/core/Courtain"})
    return {"objects": objects}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "scenes")
    for name, halloween in (("Menu4", False), ("Menu4_Halloween", True)):
        with open(os.path.join(root, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(scene(halloween), f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
